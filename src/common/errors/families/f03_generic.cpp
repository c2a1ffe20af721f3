// Family 03: codes -100001 to -100008, module errors.fd.Generic.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily03{};

}  // namespace varnik::common::families
