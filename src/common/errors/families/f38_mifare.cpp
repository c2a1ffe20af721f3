// Family 38: codes -10000 to -10014, module errors.sf.Mifare.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily38{};

}  // namespace varnik::common::families
