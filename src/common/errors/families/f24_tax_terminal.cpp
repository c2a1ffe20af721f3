// Family 24: codes -110800 to -110855, module errors.fd.TAXTerminal.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily24{};

}  // namespace varnik::common::families
