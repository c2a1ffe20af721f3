#include "legacy/drivers/kt630/checks.hpp"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "platform/text.hpp"

namespace varnik::legacy::kt630 {

namespace {

[[noreturn]] void notA(std::string_view text, const char* what) {
  throw ConvertError("'" + std::string(text) + "' is not a valid " + what + " value");
}

}  // namespace

int Checks::toInteger(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  long long value = 0;
  if (digits.empty() || !isDigit(digits.front())) notA(text, "integer");
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) notA(text, "integer");
  if (negative) value = -value;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) notA(text, "integer");
  return static_cast<int>(value);
}

double Checks::toNumber(std::string_view text) {
  // Only the characters of a plain decimal number, so that no locale, hex form, "inf" or
  // "nan" can pass; strtod does the arithmetic of what has passed.
  std::size_t i = 0;
  const auto digitsAt = [&] {
    const std::size_t start = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digitsAt();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digitsAt();
  }
  if (mantissa == 0) notA(text, "floating point");
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digitsAt() == 0) notA(text, "floating point");
  }
  if (i != text.size()) notA(text, "floating point");
  const std::string copy(text);
  errno = 0;
  const double value = std::strtod(copy.c_str(), nullptr);
  if (errno == ERANGE) notA(text, "floating point");
  return value;
}

std::string trim(std::string_view text) { return std::string(platform::trim(text)); }

bool oneOf(std::string_view text, std::initializer_list<std::string_view> choices) {
  for (const auto c : choices)
    if (text == c) return true;
  return false;
}

std::string join(std::string_view sep, std::initializer_list<std::string_view> parts) {
  std::string out;
  bool first = true;
  for (const auto p : parts) {
    if (!first) out += sep;
    out += p;
    first = false;
  }
  return out;
}

}  // namespace varnik::legacy::kt630
