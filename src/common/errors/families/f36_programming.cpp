// Family 36: codes -120000 to -120003, module errors.fd.Programming.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily36{};

}  // namespace varnik::common::families
