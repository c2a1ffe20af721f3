// Family 34: codes -118000 to -118007, module errors.fd.Online.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily34{};

}  // namespace varnik::common::families
