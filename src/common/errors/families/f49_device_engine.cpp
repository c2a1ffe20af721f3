// Family 49: codes -33000 to -33065.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily49{};

}  // namespace varnik::common::families
