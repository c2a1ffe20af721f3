// Family 33: codes -114998 to -117999, module errors.fd.CryptoModule.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily33{};

}  // namespace varnik::common::families
