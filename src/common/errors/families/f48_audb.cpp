// Family 48: codes -35000 to -35006, module errors.sf.TCPIP.Server.AUDB.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily48{};

}  // namespace varnik::common::families
