// Family 50: codes -38000 to -38014, module errors.sf.Production.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily50{};

}  // namespace varnik::common::families
