// Family 16: codes -110000 to -110025, module errors.fd.SAMModule.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily16{};

}  // namespace varnik::common::families
