// The error-message catalogue: turns any result code into a text in one of five languages.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace varnik::common {

// Languages of the error texts, passed as an 8-bit value.
enum class ErrorLanguages : std::uint8_t {
  Bulgarian = 0,
  English = 1,
  Russian = 2,
  Romanian = 3,
  Poland = 4,  // the Polish texts
};

// One row of a family's code table. A language left null repeats the English text, so
// "same as English" is written once, by leaving the field out.
struct ErrorEntry {
  std::int32_t code;
  const char16_t* en;
  const char16_t* bg = nullptr;
  const char16_t* ru = nullptr;
  const char16_t* ro = nullptr;
  const char16_t* pl = nullptr;
};

// Marker for an entry that is the English text without its closing full stop.
inline constexpr char16_t kEnglishWithoutFullStop[] = u"";
// The fixed Bulgarian text of an entry that has no Bulgarian translation.
inline constexpr char16_t kBgPlaceholder[] = u"Моля въведете Българския вариант на обяснението на грешката!";

// Languages a family has a table for (bit = 1 << language value).
enum LanguageMask : std::uint8_t {
  kLangBg = 1 << 0,
  kLangEn = 1 << 1,
  kLangRu = 1 << 2,
  kLangRo = 1 << 3,
  kLangPl = 1 << 4,
  kLangAll = 0x1F,
  kLangAllButPolish = 0x0F,
};

struct ErrorFamily {
  std::uint8_t number;     // 1..51
  std::int32_t first;      // the end of the range nearest zero (-1 for -1..-25; 1 for 1..52)
  std::int32_t last;       // the other end of the range
  const char* module;      // module name, empty where the family has none
  std::uint8_t languages;  // LanguageMask
  // The family's rows, in order of the code's magnitude. Held through the address of the
  // table so that this descriptor is a compile-time constant.
  const std::span<const ErrorEntry>* entries;

  std::span<const ErrorEntry> rows() const { return *entries; }

  bool covers(std::int32_t code) const {
    return first <= last ? (code >= first && code <= last) : (code <= first && code >= last);
  }
};

// Sets `text` to the catalogue text of `code` in `language` (0..4; any other value is a
// language that no family has and gives the default text).
void get_ErrorText(std::int32_t code, int language, std::u16string& text);
std::u16string get_ErrorText(std::int32_t code, int language);
inline std::u16string get_ErrorText(std::int32_t code, ErrorLanguages language) {
  return get_ErrorText(code, static_cast<int>(language));
}

// Family number 1..51 of a code, 0 when no family covers it.
std::uint8_t get_ErrorFamily(std::int32_t code);

// All 51 families, in the order of their numbers (for tests and tools).
std::span<const ErrorFamily> errorFamilies();

// The entry of a code in its family's table, or null (no family, or a gap in its range).
const ErrorEntry* find_ErrorEntry(std::int32_t code);

}  // namespace varnik::common
