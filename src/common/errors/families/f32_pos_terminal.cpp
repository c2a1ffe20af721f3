// Family 32: codes -114000 to -114000, module errors.fd.POSTerminal.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily32{};

}  // namespace varnik::common::families
