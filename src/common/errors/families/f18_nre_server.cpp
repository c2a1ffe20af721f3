// Family 18: codes -110200 to -110226, module errors.fd.NREServer.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily18{};

}  // namespace varnik::common::families
