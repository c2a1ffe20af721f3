// Family 23: codes -110700 to -110706, module errors.fd.Network.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily23{};

}  // namespace varnik::common::families
