// Family 30: codes -112200 to -112299, module errors.fd.FPrinter.Values.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily30{};

}  // namespace varnik::common::families
