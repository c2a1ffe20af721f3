// Family 06: codes -100500 to -100511, module errors.fd.System.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily06{};

}  // namespace varnik::common::families
