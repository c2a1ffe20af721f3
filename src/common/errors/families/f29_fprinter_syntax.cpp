// Family 29: codes -112100 to -112199, module errors.fd.FPrinter.Syntax.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily29{};

}  // namespace varnik::common::families
