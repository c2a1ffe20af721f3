// Family 31: codes -113000 to -113001, module errors.fd.FlashMemory.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily31{};

}  // namespace varnik::common::families
