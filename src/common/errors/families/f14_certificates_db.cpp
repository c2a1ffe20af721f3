// Family 14: codes -107001 to -107007, module errors.fd.CertificatesDB.
#include "common/errors/family_tables.hpp"

namespace varnik::common::families {

constexpr std::span<const ErrorEntry> kFamily14{};

}  // namespace varnik::common::families
