// Hexadecimal text of bytes: two digits per byte, high nibble first. The one encoder of the
// tree; wide and 8-bit text both come out of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace varnik::common {

enum class HexCase { Lower, Upper };

// Appends the two digits of `value` to `out`, then `separator` when it is not 0.
template <class String>
void appendHexByte(String& out, std::uint8_t value, HexCase hexCase, typename String::value_type separator = 0) {
  static constexpr char kDigits[2][17] = {"0123456789abcdef", "0123456789ABCDEF"};
  const char* digits = kDigits[hexCase == HexCase::Upper ? 1 : 0];
  out.push_back(static_cast<typename String::value_type>(digits[value >> 4]));
  out.push_back(static_cast<typename String::value_type>(digits[value & 0x0F]));
  if (separator != 0) out.push_back(separator);
}

// Appends every byte of `bytes` as above.
template <class String>
void appendHex(String& out, const std::uint8_t* bytes, std::size_t count, HexCase hexCase,
               typename String::value_type separator = 0) {
  out.reserve(out.size() + count * (separator != 0 ? 3 : 2));
  for (std::size_t i = 0; i < count; ++i) appendHexByte(out, bytes[i], hexCase, separator);
}

template <class String>
void appendHex(String& out, std::string_view bytes, HexCase hexCase, typename String::value_type separator = 0) {
  appendHex(out, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), hexCase, separator);
}

// The digits of `bytes` with no separator, as 8-bit text.
inline std::string toHex(std::string_view bytes, HexCase hexCase) {
  std::string out;
  appendHex(out, bytes, hexCase);
  return out;
}

}  // namespace varnik::common
