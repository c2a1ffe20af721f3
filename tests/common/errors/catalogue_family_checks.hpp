// Table-driven checks of catalogue families, shared by the family test files: the range,
// languages, entry count and gaps of a family; exact texts of the lookup; and which entries
// of a language are own translations, repeat English or hold a marker.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/errors/error_catalogue.hpp"

namespace varnik::common::catalogue_checks {

using L = ErrorLanguages;

// A run of codes, `from` being the end nearer zero; both ends included.
struct Span {
  std::int32_t from;
  std::int32_t to;
  bool contains(std::int32_t code) const {
    return from < 0 ? (code <= from && code >= to) : (code >= from && code <= to);
  }
};

struct Shape {
  int family;
  std::int32_t first;
  std::int32_t last;
  std::uint8_t languages;  // LanguageMask
  std::size_t entries;
  std::vector<Span> gaps;  // empty: none
};

// Every code of the range has an entry unless it lies in a gap.
inline void checkShapes(std::span<const Shape> shapes) {
  for (const Shape& s : shapes) {
    SCOPED_TRACE(testing::Message() << "family " << s.family);
    const ErrorFamily& f = errorFamilies()[s.family - 1];
    ASSERT_EQ(f.number, s.family);
    EXPECT_EQ(f.first, s.first);
    EXPECT_EQ(f.last, s.last);
    EXPECT_EQ(f.languages, s.languages);
    EXPECT_EQ(f.rows().size(), s.entries);
    const Span range{s.first, s.last};
    for (std::int32_t code = s.first; range.contains(code); code += s.first < 0 ? -1 : 1) {
      bool gap = false;
      for (const Span& g : s.gaps) gap = gap || g.contains(code);
      EXPECT_EQ(get_ErrorFamily(code), s.family) << code;
      EXPECT_EQ(find_ErrorEntry(code) == nullptr, gap) << code;
    }
  }
}

struct TextCase {
  std::int32_t code;
  L language;
  std::u16string text;
};

// The default text of a code that no table answers.
inline std::u16string unknownText(std::int32_t code) {
  std::u16string text = u"General error/Unknown error. [";
  for (char c : std::to_string(code)) text.push_back(static_cast<char16_t>(c));
  return text + u"]";
}

inline bool hasCyrillic(std::u16string_view text) {
  for (char16_t c : text) {
    if (c >= 0x0400 && c <= 0x04FF) return true;
  }
  return false;
}

inline void checkTexts(std::span<const TextCase> cases) {
  for (const TextCase& c : cases) {
    EXPECT_EQ(get_ErrorText(c.code, c.language), c.text) << c.code << " in language " << static_cast<int>(c.language);
  }
}

enum class Kind {
  Own,          // a translation: its own non-empty text, not English, not a marker
  English,      // repeats the English text (field left out)
  NoStop,       // the English text without its closing full stop
  Placeholder,  // the fixed Bulgarian placeholder
  Empty,        // an empty text
  Verbatim,     // a given non-English entry (identifier or other wording), checked by text
};

struct Exception {
  Span codes;
  Kind kind;
};

// The kind of every entry of one family in one language: `otherwise`, or the kind of the
// exception whose codes contain the entry's code.
struct LanguageRule {
  int family;
  L language;
  Kind otherwise;
  std::vector<Exception> exceptions;
};

inline const char16_t* field(const ErrorEntry& e, L language) {
  switch (language) {
    case L::Bulgarian:
      return e.bg;
    case L::Russian:
      return e.ru;
    case L::Romanian:
      return e.ro;
    case L::Poland:
      return e.pl;
    case L::English:
      break;
  }
  return e.en;
}

inline void checkEntry(const ErrorEntry& e, const char16_t* own, Kind kind) {
  if (kind == Kind::English) {
    EXPECT_EQ(own, nullptr);
    return;
  }
  if (kind == Kind::NoStop) {
    EXPECT_EQ(own, kEnglishWithoutFullStop);
    return;
  }
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, kEnglishWithoutFullStop);
  const std::u16string_view text(own);
  switch (kind) {
    case Kind::Placeholder:
      EXPECT_EQ(text, std::u16string_view(kBgPlaceholder));
      break;
    case Kind::Empty:
      EXPECT_TRUE(text.empty());
      break;
    case Kind::Own:
      EXPECT_FALSE(text.empty());
      EXPECT_NE(text, std::u16string_view(kBgPlaceholder));
      [[fallthrough]];
    case Kind::Verbatim:
      EXPECT_NE(text, std::u16string_view(e.en));
      break;
    case Kind::English:
    case Kind::NoStop:
      break;
  }
}

// The kind a rule gives a code: the last exception that contains it, else `otherwise`.
inline Kind kindOf(const LanguageRule& r, std::int32_t code) {
  Kind kind = r.otherwise;
  for (const Exception& x : r.exceptions) {
    if (x.codes.contains(code)) kind = x.kind;
  }
  return kind;
}

inline void checkRules(std::span<const LanguageRule> rules) {
  for (const LanguageRule& r : rules) {
    for (const ErrorEntry& e : errorFamilies()[r.family - 1].rows()) {
      SCOPED_TRACE(testing::Message() << "family " << r.family << ", code " << e.code << ", language "
                                      << static_cast<int>(r.language));
      checkEntry(e, field(e, r.language), kindOf(r, e.code));
    }
  }
}

}  // namespace varnik::common::catalogue_checks
