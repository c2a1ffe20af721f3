// Family 20: codes -110300 to -110301, module errors.fd.Work.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily20{};

}  // namespace varnik::common::families
