// Family 26: codes -111000 to -111094, module errors.fd.RegMode.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily26{};

}  // namespace varnik::common::families
