// Family 46: codes -28000 to -28025, module errors.sf.TCPIP.Server.TMS.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily46{};

}  // namespace varnik::common::families
