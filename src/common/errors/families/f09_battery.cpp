// Family 09: codes -102000 to -102018, module errors.fd.Battery.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily09{};

}  // namespace varnik::common::families
