// Family 40: codes -16500 to -16517, module errors.sf.PinPad.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily40{};

}  // namespace varnik::common::families
