// The input of a script item: "<command number>,<data>", the number in decimal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/frame/frame_codec.hpp"

namespace varnik::device::queue_input {

inline constexpr std::int32_t kMaxCommand = frame::kMaxCommandNumber;

// A decimal 32-bit integer with an optional sign; blanks around it are allowed.
bool parseInteger(std::u16string_view text, std::int32_t& value);
// Splits the input at its first comma: the number before it (the whole input when there
// is none) and the data after it (empty when there is none). False when the number part
// is not an integer.
bool split(std::u16string_view input, std::int32_t& command, std::u16string& data);
inline bool commandOf(std::u16string_view input, std::int32_t& command) {
  std::u16string data;
  return split(input, command, data);
}

}  // namespace varnik::device::queue_input
