// Family 25: codes -110900 to -110979, module errors.fd.FNakopitel.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily25{};

}  // namespace varnik::common::families
