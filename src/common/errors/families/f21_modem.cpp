// Family 21: codes -110500 to -110511, module errors.fd.Modem.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily21{};

}  // namespace varnik::common::families
