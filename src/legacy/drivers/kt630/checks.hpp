// The small kit the KT630 command methods build their input checks and data fields from.
// Every text is 8-bit device text; a "character" is one byte of it.
//
// A method's checks run in order. Before each check the result is set to that check's
// failure code (so a later failure, an exception or a failed exchange returns the code of
// the last check that ran). A failed check throws Refused: the method returns the code at
// once and sends nothing. A text that is not a number where one is read throws
// ConvertError, which the method logs and turns into the code then current.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace varnik::legacy::kt630 {

// An input check failed; the method returns `code` without sending anything.
struct Refused {
  int code;
};

// A text did not convert to a number.
class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Checks {
 public:
  explicit Checks(int& result) : result_(result) {}

  // The result from here on is `code`, without a check (a step whose code the following
  // steps or the exchange keep).
  void at(int code) { result_ = code; }
  // at(code); a false `ok` refuses the call with that code.
  void require(int code, bool ok) {
    at(code);
    if (!ok) throw Refused{code};
  }
  // at(code), then the text as a 32-bit signed integer (ConvertError when it is not one).
  int integer(int code, std::string_view text) {
    at(code);
    return toInteger(text);
  }

  // Decimal integer: an optional sign and digits, nothing else, within 32 bits.
  static int toInteger(std::string_view text);
  // Decimal number with "." as the decimal separator, an optional sign and exponent.
  static double toNumber(std::string_view text);

 private:
  int& result_;
};

// Without leading and trailing blanks and control characters (bytes up to 0x20).
std::string trim(std::string_view text);
inline bool blank(std::string_view text) { return trim(text).empty(); }
// The first `n` characters.
inline std::string cut(std::string_view text, std::size_t n) { return std::string(text.substr(0, n)); }
// Character `i`, or 0 when the text is shorter: a short text never throws.
inline char charAt(std::string_view text, std::size_t i) { return i < text.size() ? text[i] : '\0'; }
// From character `i` on; empty when the text is shorter.
inline std::string from(std::string_view text, std::size_t i) {
  return i < text.size() ? std::string(text.substr(i)) : std::string();
}
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Whether the text is one of the given ones.
bool oneOf(std::string_view text, std::initializer_list<std::string_view> choices);
// Whether the text's first character is one of `chars` (false for an empty text).
inline bool startsWithOneOf(std::string_view text, std::string_view chars) {
  return !text.empty() && chars.find(text.front()) != std::string_view::npos;
}
// The texts joined with `sep` between them.
std::string join(std::string_view sep, std::initializer_list<std::string_view> parts);
// `prefix` + `value` when the value is not empty, else nothing.
inline std::string opt(std::string_view prefix, std::string_view value) {
  return value.empty() ? std::string() : std::string(prefix) + std::string(value);
}

}  // namespace varnik::legacy::kt630
