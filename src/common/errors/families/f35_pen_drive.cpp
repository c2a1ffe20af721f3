// Family 35: codes -170000 to -170005, module errors.fd.PenDrive.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily35{};

}  // namespace varnik::common::families
