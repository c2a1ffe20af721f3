// Family 04: codes -100100 to -100116, module errors.fd.FM.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily04{};

}  // namespace varnik::common::families
