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

// What counts as blank where a text is trimmed.
enum class Blanks {
  // The blank and every control character below it (U+0000 to U+0020): the rule of the
  // texts that clients, settings and scripts hand over.
  upToSpace,
  // The blank, the tab, CR and LF only: the rule of the profile lines of an INI file and of
  // the numbers of a queue item, which keep any other control character as part of the text.
  spacesAndLineEnds,
};

// The text without its blanks at the front, at the end, or at both.
std::u16string_view trimLeft(std::u16string_view text, Blanks rule = Blanks::upToSpace);
std::u16string_view trimRight(std::u16string_view text, Blanks rule = Blanks::upToSpace);
std::u16string_view trim(std::u16string_view text, Blanks rule = Blanks::upToSpace);
// The same for 8-bit text (bytes of a file or a device): a byte counts as its code.
std::string_view trim(std::string_view bytes, Blanks rule = Blanks::upToSpace);

// Decimal text of an integer, independent of any locale.
std::u16string intToStr(long long value);

// Whether the text holds a control character: U+0000..U+001F (TAB, CR and LF among them),
// U+007F..U+009F, or the line and paragraph separators U+2028 and U+2029. A name of a file or
// folder, or a value of the settings file, with one is refused: it would reach logs and
// terminals as a command of its own, or add lines of its own to the file.
bool holdsControlCharacter(std::u16string_view text);
// The same for 8-bit text in UTF-8 (a path, a line of a file): the C0 controls and DEL; the
// bytes of characters beyond ASCII are never controls there.
bool holdsControlCharacter(std::string_view bytes);

}  // namespace varnik::platform
