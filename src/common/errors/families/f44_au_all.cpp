// Family 44: codes -26000 to -26017, module errors.sf.TCPIP.Server.AU.All.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily44{};

}  // namespace varnik::common::families
