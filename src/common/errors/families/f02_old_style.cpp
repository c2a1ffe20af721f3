// Family 02: codes -150001 to -150608, module errors.fd.OldStyle.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily02{};

}  // namespace varnik::common::families
