// Family 15: codes -109981 to -109986, module errors.fd.SmartCard.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily15{};

}  // namespace varnik::common::families
