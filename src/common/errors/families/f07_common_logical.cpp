// Family 07: codes -101000 to -101016, module errors.fd.Common.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily07{};

}  // namespace varnik::common::families
