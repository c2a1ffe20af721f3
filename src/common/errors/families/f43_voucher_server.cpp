// Family 43: codes -20500 to -20566, module errors.sf.HTTPS.VaucherServer.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily43{};

}  // namespace varnik::common::families
