// Family 47: codes -29000 to -29014, module errors.sf.TCPIP.Server.AU.DSServer.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily47{};

}  // namespace varnik::common::families
