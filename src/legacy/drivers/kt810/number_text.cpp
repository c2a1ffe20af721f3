#include "legacy/drivers/kt810/number_text.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace varnik::legacy {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The parts of a text in the real syntax.
struct Decimal {
  bool negative = false;
  std::string digits;      // integer and fraction digits, leading zeros removed
  long long exponent = 0;  // value = digits x 10^exponent
};

// Exponents beyond this make every non-zero value overflow and every tiny one zero.
constexpr long long kExponentCap = 100000;

std::optional<Decimal> splitReal(std::string_view t) {
  Decimal d;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) d.negative = t[i++] == '-';
  std::size_t mantissaDigits = 0;
  long long fraction = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (isDigit(c)) {
      ++mantissaDigits;
      if (point) ++fraction;
      if (!(d.digits.empty() && c == '0')) d.digits += c;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (mantissaDigits == 0) return std::nullopt;
  long long exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negativeExponent = t[i++] == '-';
    std::size_t start = i;
    for (; i < t.size() && isDigit(t[i]); ++i)
      if (exponent < kExponentCap) exponent = exponent * 10 + (t[i] - '0');
    if (i == start) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  if (i != t.size()) return std::nullopt;
  d.exponent = exponent - fraction;
  return d;
}

}  // namespace

std::optional<std::int32_t> parseInteger(std::string_view text) {
  std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (std::size_t k = i; k < text.size(); ++k) {
    if (!isDigit(text[k])) return std::nullopt;
    value = value * 10 + (text[k] - '0');
    if (value > 2147483648LL) return std::nullopt;
  }
  if (text[0] == '-') value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<double> parseReal(std::string_view text) {
  if (!splitReal(text)) return std::nullopt;
  // from_chars takes no leading "+"; the syntax is already checked.
  if (text[0] == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::int64_t> parseCurrency(std::string_view text) {
  auto d = splitReal(text);
  if (!d) return std::nullopt;
  if (d->digits.empty()) return 0;
  const long long scale = d->exponent + 4;  // value in ten-thousandths = digits x 10^scale
  const long long length = static_cast<long long>(d->digits.size());
  const long long kept = length + scale;  // digits before the rounding point
  if (kept > 19) return std::nullopt;
  unsigned long long units = 0;
  for (long long k = 0; k < kept; ++k) units = units * 10 + (k < length ? d->digits[std::size_t(k)] - '0' : 0);
  // Round at the first dropped digit, an exact half to the even neighbour. With no digit
  // kept the value is below a tenth of a unit and rounds to 0.
  if (kept >= 0 && kept < length) {
    const std::size_t first = std::size_t(kept);
    const int dropped = d->digits[first] - '0';
    const bool beyond = d->digits.find_first_not_of('0', first + 1) != std::string::npos;
    if (dropped > 5 || (dropped == 5 && (beyond || units % 2 == 1))) ++units;
  }
  const unsigned long long limit = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
  if (units > limit + (d->negative ? 1 : 0)) return std::nullopt;
  if (d->negative) return static_cast<std::int64_t>(0 - units);
  return static_cast<std::int64_t>(units);
}

std::int64_t currencyUnits(double value) { return std::llround(value * 10000.0); }

}  // namespace varnik::legacy
