// Family 45: codes -27000 to -27015, module errors.sf.TCPIP.Server.AU.DeviceList.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily45{};

}  // namespace varnik::common::families
