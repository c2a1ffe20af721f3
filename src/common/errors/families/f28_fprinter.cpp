// Family 28: codes -112000 to -112008, module errors.fd.FPrinter.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily28{};

}  // namespace varnik::common::families
