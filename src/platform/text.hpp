// Conversions between the wide text of the system (UTF-16) and UTF-8 (files, paths,
// the bus), and small case helpers.
#pragma once

#include <string>
#include <string_view>

namespace varnik::platform {

std::string toUtf8(std::u16string_view text);
// Invalid UTF-8 sequences become U+FFFD.
std::u16string fromUtf8(std::string_view text);

// Plain ASCII text as wide text, for literals and numbers.
std::u16string fromAscii(std::string_view text);

// Upper and lower case of every character that has a simple case mapping in the Latin,
// Greek and Cyrillic blocks; other characters stay as they are.
char16_t toUpper(char16_t c);
char16_t toLower(char16_t c);
std::u16string toUpper(std::u16string_view text);
std::u16string toLower(std::u16string_view text);

// Equality that ignores the case of every letter toUpper maps, not only of A-Z: the string
// lists, the INI files and the script's names compare their entries this way.
bool sameText(std::u16string_view a, std::u16string_view b);
// Equality that ignores the case of the letters A-Z only.
bool sameTextAscii(std::u16string_view a, std::u16string_view b);

// Decimal text of an integer, independent of any locale.
std::u16string intToStr(long long value);

// Whether the text holds a control character: U+0000..U+001F (TAB, CR and LF among them),
// U+007F..U+009F, or the line and paragraph separators U+2028 and U+2029.
bool holdsControlCharacter(std::u16string_view text);

}  // namespace varnik::platform
