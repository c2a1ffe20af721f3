// Family 39: codes -10500 to -10530.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily39{};

}  // namespace varnik::common::families
