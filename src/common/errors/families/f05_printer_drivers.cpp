// Family 05: codes -100400 to -100414, module errors.fd.PrinterDrivers.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily05{};

}  // namespace varnik::common::families
