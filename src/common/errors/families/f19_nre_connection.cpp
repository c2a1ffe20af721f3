// Family 19: codes -110400 to -110496, module errors.fd.NREConnection.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily19{};

}  // namespace varnik::common::families
