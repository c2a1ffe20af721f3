// Family 1: codes 1 to 52, module errors.PinPadEngine.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily01{};

}  // namespace varnik::common::families
