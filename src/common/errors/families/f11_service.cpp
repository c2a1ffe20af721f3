// Family 11: codes -104000 to -104012, module errors.fd.Service.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily11{};

}  // namespace varnik::common::families
