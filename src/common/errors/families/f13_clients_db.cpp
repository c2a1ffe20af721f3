// Family 13: codes -106000 to -106004, module errors.fd.ClientsDB.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily13{};

}  // namespace varnik::common::families
