// Family 37: codes -1 to -25.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily37{};

}  // namespace varnik::common::families
