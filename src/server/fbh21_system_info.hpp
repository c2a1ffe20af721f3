// Facts about the machine for get_SystemInfo, one per search key, read from Linux at every
// call (nothing is cached): XDG folders, the host and user names, /etc/os-release, uname,
// /proc/meminfo, the desktop's work area. A key that means nothing on Linux (favourites,
// cookies, a workgroup, a service pack) gives an empty text.
#pragma once

#include <cstddef>
#include <string>

namespace varnik::server {

// The number of search keys.
inline constexpr std::size_t kSystemInfoKeyCount = 55;

// The value of the key at `index` of the data module's search-key list; empty for an index
// outside it.
std::u16string systemInfoValue(std::size_t index);

}  // namespace varnik::server
