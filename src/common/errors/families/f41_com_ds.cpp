// Family 41: codes -23000 to -23007, module errors.sf.COM_DS.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily41{};

}  // namespace varnik::common::families
