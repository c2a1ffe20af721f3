// Family 42: codes -43001 to -43149, module errors.sf.DS.Server.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily42{};

}  // namespace varnik::common::families
