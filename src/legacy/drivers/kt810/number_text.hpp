// Strict conversions of device and client texts to numbers, independent of any locale: the
// decimal separator is always ".", and nothing but the number may stand in the text (no
// blanks, no group separators, no hexadecimal forms, no "inf" or "nan").
//
//   integer:  [+|-] digits
//   real:     [+|-] (digits [. [digits]] | . digits) [(e|E) [+|-] digits]
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace varnik::legacy {

// A 32-bit signed integer.
std::optional<std::int32_t> parseInteger(std::string_view text);
// A finite double.
std::optional<double> parseReal(std::string_view text);
// A currency value in ten-thousandths (the real syntax, rounded to four decimals with halves
// to even, within the 64-bit range).
std::optional<std::int64_t> parseCurrency(std::string_view text);
// A limit in currency units as ten-thousandths.
std::int64_t currencyUnits(double value);

}  // namespace varnik::legacy
