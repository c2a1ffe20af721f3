// Family 10: codes -103000 to -103008, module errors.fd.PLU.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily10{};

}  // namespace varnik::common::families
