// Family 22: codes -110601 to -110601, module errors.fd.ModemAP.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily22{};

}  // namespace varnik::common::families
