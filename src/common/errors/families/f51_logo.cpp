// Family 51: codes -42000 to -42005.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily51{};

}  // namespace varnik::common::families
