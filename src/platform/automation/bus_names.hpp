// The names an sd-bus message carries (path, interface, member, and the string arguments
// the handlers compare) come as C strings that may be null.
#pragma once

#include <cstring>

namespace varnik::platform::automation {

// True when both names are there and equal; a missing name equals nothing.
inline bool same(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

}  // namespace varnik::platform::automation
