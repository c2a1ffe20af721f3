// Family 08: codes -101500 to -101500, module errors.fd.Update.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily08{};

}  // namespace varnik::common::families
