// Family 17: codes -110100 to -110112, module errors.fd.ExtFD.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily17{};

}  // namespace varnik::common::families
