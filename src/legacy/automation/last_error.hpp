#pragma once
// The process-wide last result of the older automation objects: one code and one English
// message shared by every KT810_AX object. Objects live in apartment threads of their own, so
// the pair is kept under a lock and read as one.

#include <cstdint>
#include <string>
#include <string_view>

namespace varnik::legacy::automation {

struct LastError {
  std::int32_t code = 0;
  std::u16string message;
};

// Stores the code and the catalogue's English text for it. When the text cannot be had the
// code becomes -1 and the message stays what it was.
void SetLastErrorAndMessage(std::int32_t code);
// The same, with "<text>: <detail>" when a detail (what failed and why) is given.
void SetLastErrorAndMessage(std::int32_t code, std::u16string_view detail);

LastError lastError();

}  // namespace varnik::legacy::automation
