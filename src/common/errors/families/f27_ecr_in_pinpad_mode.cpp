// Family 27: codes -111500 to -111703, module errors.fd.EcrInPinPadMode.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily27{};

}  // namespace varnik::common::families
