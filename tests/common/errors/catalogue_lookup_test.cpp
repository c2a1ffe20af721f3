// The lookup over all families: ranges, ordering of the tables and the default texts.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "common/errors/error_catalogue.hpp"

namespace varnik::common {
namespace {

// Widened to 64 bits before the minus sign, because INT_MIN has no positive counterpart in 32
// bits: it becomes 2147483648 here.
std::int64_t mag(std::int32_t c) { return c < 0 ? -static_cast<std::int64_t>(c) : c; }

// The position rule matters beyond this test: the shared checks reach family n as
// `errorFamilies()[n - 1]`.
TEST(CatalogueTables, FamiliesAreNumberedInOrderAndNeverOverlap) {
  const auto families = errorFamilies();
  ASSERT_EQ(families.size(), 51u);
  for (std::size_t i = 0; i < families.size(); ++i) {
    const auto& f = families[i];
    EXPECT_EQ(f.number, i + 1);
    EXPECT_TRUE(f.covers(f.first) && f.covers(f.last)) << int(f.number);
    for (std::size_t j = i + 1; j < families.size(); ++j) {
      const auto& g = families[j];
      // Two ranges that share a code have at least one end of one inside the other, so four end
      // checks are enough, also when one range lies wholly within the other.
      EXPECT_FALSE(f.covers(g.first) || f.covers(g.last) || g.covers(f.first) || g.covers(f.last))
          << int(f.number) << " overlaps " << int(g.number);
    }
  }
}

TEST(CatalogueTables, RowsAreSortedInsideTheirRangeAndFollowTheirLanguages) {
  for (const auto& f : errorFamilies()) {
    // Starting at 0 with a strict comparison also rejects a row for code 0 and two rows with the
    // same code.
    std::int64_t previous = 0;
    for (const auto& row : f.rows()) {
      EXPECT_TRUE(f.covers(row.code)) << row.code << " outside family " << int(f.number);
      // Order is by distance from zero, so in a negative family -112000 comes before -112001.
      EXPECT_GT(mag(row.code), previous) << "family " << int(f.number) << " not sorted at " << row.code;
      previous = mag(row.code);
      // Fatal, because the comparison below builds a string view from `en`, which must not be
      // null.
      ASSERT_NE(row.en, nullptr) << row.code;
      // A field for a language the family has no table for would never be shown.
      const char16_t* fields[] = {row.bg, nullptr, row.ru, row.ro, row.pl};
      for (int lang = 0; lang < 5; ++lang) {
        // English is the base text and was checked above; a null field means the lookup shows the
        // English text.
        if (lang == 1 || fields[lang] == nullptr) continue;
        EXPECT_TRUE(f.languages & (1u << lang)) << row.code << " has text for missing language " << lang;
        // "Same as English" is written by leaving the field out, never by a copy.
        if (fields[lang] != kEnglishWithoutFullStop) {
          // Compared as views, so the characters count and not the addresses of the two literals.
          EXPECT_NE(std::u16string_view(fields[lang]), std::u16string_view(row.en))
              << row.code << " language " << lang << " copies the English text";
        }
      }
    }
  }
}

// Romanian is written with the comma-below letters, never their cedilla look-alikes.
TEST(CatalogueTables, RomanianUsesCommaBelowLetters) {
  for (const auto& f : errorFamilies()) {
    for (const auto& row : f.rows()) {
      if (row.ro == nullptr) continue;
      const std::u16string_view ro(row.ro);
      // Capital and small S and T with cedilla; on screen they are hard to tell from the
      // comma-below letters.
      for (char16_t cedilla : {u'\u015E', u'\u015F', u'\u0162', u'\u0163'}) {
        EXPECT_EQ(ro.find(cedilla), std::u16string_view::npos) << row.code;
      }
    }
  }
}

// The cases sit on both sides of range ends: -33065 is the last code of family 49 and -33066
// belongs to none, which is reported as 0.
TEST(CatalogueLookup, FamilyOfCode) {
  struct Case {
    std::int32_t code;
    int family;
  } cases[] = {
      {1, 1},        {52, 1},       {53, 0},       {0, 0},        {-1, 37},     {-25, 37},
      {-26, 0},      {-9999, 0},    {-10000, 38},  {-10530, 39},  {-33000, 49}, {-33065, 49},
      {-33066, 0},   {-32999, 0},   {-23008, 0},   {-43149, 42},  {-100000, 0}, {-100001, 3},
      {-109001, 0},  {-110601, 22}, {-114998, 33}, {-117999, 33}, {-150001, 2}, {-150608, 2},
      {-170005, 35}, {-200000, 0},  {-200001, 0},  {INT_MAX, 0},  {INT_MIN, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(get_ErrorFamily(c.code), c.family) << c.code;
  for (const auto& f : errorFamilies()) {
    EXPECT_EQ(get_ErrorFamily(f.first), f.number);
    EXPECT_EQ(get_ErrorFamily(f.last), f.number);
  }
}

TEST(CatalogueLookup, DefaultTexts) {
  // Code 0 is answered whatever the language number, even 5, 200 or -1; a real code such as -1
  // with language 5 gets the default text instead.
  for (int lang : {0, 1, 2, 3, 4, 5, 200, -1}) EXPECT_EQ(get_ErrorText(0, lang), u"No error") << lang;
  struct Case {
    std::int32_t code;
    int lang;
    const char16_t* text;
  } cases[] = {
      {53, 1, u"General error/Unknown error. [53]"},
      {-26, 1, u"General error/Unknown error. [-26]"},
      {-9999, 0, u"General error/Unknown error. [-9999]"},
      {-109001, 4, u"General error/Unknown error. [-109001]"},
      {-200001, 2, u"General error/Unknown error. [-200001]"},
      {INT_MAX, 1, u"General error/Unknown error. [2147483647]"},
      {INT_MIN, 1, u"General error/Unknown error. [-2147483648]"},
      {-150001, 4, u"General error/Unknown error. [-150001]"},  // no Polish table
      {1, 3, u"General error/Unknown error. [1]"},              // no Romanian table
      {-42000, 4, u"General error/Unknown error. [-42000]"},
      {-1, 5, u"General error/Unknown error. [-1]"},  // no such language
      {-33000, 255, u"General error/Unknown error. [-33000]"},
  };
  for (const auto& c : cases) EXPECT_EQ(get_ErrorText(c.code, c.lang), c.text) << c.code;
}

TEST(CatalogueLookup, GapsInsideARangeGiveAnEmptyText) {
  for (int lang = 0; lang < 5; ++lang) {
    EXPECT_EQ(get_ErrorText(-101002, lang), u"") << lang;
    EXPECT_EQ(get_ErrorText(-10501, lang), u"") << lang;
  }
  // Language 4 is left out because this family has no Polish table, so the answer there would be
  // the default text and not an empty one.
  for (int lang = 0; lang < 4; ++lang) EXPECT_EQ(get_ErrorText(-150003, lang), u"") << lang;
}

// The overload with an output argument must replace what the caller's string held, both with an
// empty result and with a longer one, and must not append to it.
TEST(CatalogueLookup, OverwritesTheCallersText) {
  std::u16string text = u"previous";
  get_ErrorText(-101002, 1, text);
  EXPECT_TRUE(text.empty());
  get_ErrorText(-26, 1, text);
  EXPECT_EQ(text, u"General error/Unknown error. [-26]");
}

}  // namespace
}  // namespace varnik::common
