// Family 12: codes -105000 to -105013, module errors.fd.EJ.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily12{};

}  // namespace varnik::common::families
