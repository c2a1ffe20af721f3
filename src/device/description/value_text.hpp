// Rules for the texts of command descriptions and values: number parsing that never
// depends on the C locale, the decimal rule of the real-number checks, and copying and
// deleting by 1-based position and length, clamped to the text: the splits of an answer
// compute positions from what the device sent, so a position or length outside the text
// gives a shorter or empty result and never throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnik::device {

// An optional sign and one or more decimal digits, nothing else; nullopt otherwise or when
// the value does not fit.
std::optional<std::int32_t> parseInt32(std::u16string_view text);
std::optional<std::int64_t> parseInt64(std::u16string_view text);

// A floating-point number in the process's number format: an optional sign, digits with
// at most one decimal separator of the format settings (at least one digit in all), and an
// optional exponent ("e" or "E", an optional sign, digits). nullopt for anything else and
// for values out of range.
std::optional<double> parseReal(std::u16string_view text);

// The decimal rule: with p the first "." or, when there is none, the first ",", true when
// exactly `decimals` characters follow p; a text with neither has no decimals, which is
// never "exactly n".
bool hasExactDecimals(std::u16string_view text, int decimals);

// Up to `count` characters from the 1-based position `index`: a position below 1 counts as
// 1, a position past the end or a count below 1 gives an empty text, and a count reaching
// past the end stops at the end.
std::u16string copyText(std::u16string_view text, long long index, long long count);
// Removes up to `count` characters from the 1-based position `index`; a position outside
// the text or a count below 1 removes nothing.
void deleteText(std::u16string& text, long long index, long long count);
// The 1-based position of the first occurrence of `part`, 0 when there is none or `part`
// is empty.
long long posText(std::u16string_view part, std::u16string_view text);

}  // namespace varnik::device
