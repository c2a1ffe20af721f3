#include "common/utility/fd_misc.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text.hpp"

namespace varnik::common {
namespace {

using platform::StringList;
using Items = std::vector<std::u16string>;

constexpr char16_t ESC = 27;

std::string show(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    if (c >= 32 && c < 127) {
      out.push_back(static_cast<char>(c));
    } else {
      out += "<" + std::to_string(c) + ">";
    }
  }
  return out;
}

// The special-symbol bytes are characters of the system code page: pin it to 1250.
class SystemPage1250 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("VARNIK_ANSI_CODEPAGE")) saved_ = old;
    unsetenv("VARNIK_ANSI_CODEPAGE");
  }
  void TearDown() override {
    if (saved_) setenv("VARNIK_ANSI_CODEPAGE", saved_->c_str(), 1);
  }

 private:
  std::optional<std::string> saved_;
};

// ---- Code pages, byte buffers and streams ----

TEST(FDMiscConversion, TextAndCodePage) {
  EXPECT_EQ(TFDMisc::convert_String_ToAnsiString(u"\u0160\u0111\u0416", 1250), "\x8A\xF0?");
  EXPECT_EQ(TFDMisc::convert_WideString_ToAnsiString(u"\u0416", 1251), "\xC6");
  EXPECT_EQ(TFDMisc::convert_AnsiString_ToWideString("\x8A\xF0", 1250), u"\u0160\u0111");
  EXPECT_EQ(TFDMisc::convert_AnsiString_ToWideString("", 1250), u"");
  EXPECT_EQ(TFDMisc::convert_AnsiString_ToWideString("abc", 4242), u"");
}

TEST(FDMiscConversion, ByteArraysNeverOverrun) {
  std::uint8_t buffer[4] = {9, 9, 9, 9};
  std::size_t length = 77;
  EXPECT_TRUE(TFDMisc::convert_AnsiString_ToPByteArray("abcd", buffer, sizeof buffer, length));
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "abcd");

  std::uint8_t small[4] = {9, 9, 9, 9};
  EXPECT_FALSE(TFDMisc::convert_AnsiString_ToPByteArray("abcde", small, sizeof small, length));
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(small[0], 9);  // nothing copied
  EXPECT_FALSE(TFDMisc::convert_AnsiString_ToPByteArray("a", nullptr, 10, length));
  EXPECT_TRUE(TFDMisc::convert_AnsiString_ToPByteArray("", nullptr, 0, length));
  EXPECT_EQ(length, 0u);

  EXPECT_TRUE(TFDMisc::convert_String_ToPByteArray(u"\u0160a", buffer, sizeof buffer, length, 1250));
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(buffer[0], 0x8A);
  EXPECT_TRUE(TFDMisc::convert_WideString_ToPByteArray(u"\u0416", buffer, sizeof buffer, length, 1251));
  EXPECT_EQ(buffer[0], 0xC6);
  EXPECT_FALSE(TFDMisc::convert_String_ToPByteArray(u"\u0160abcd", buffer, sizeof buffer, length, 1250));
  // A page that cannot convert would lose the text: a failure, not an empty success.
  EXPECT_FALSE(TFDMisc::convert_String_ToPByteArray(u"ab", buffer, sizeof buffer, length, 4242));

  const std::uint8_t source[3] = {0x8A, 0x00, 0x41};
  EXPECT_EQ(TFDMisc::convert_PByteArray_ToAnsiString(source, 3, 3), std::string("\x8A\0A", 3));
  EXPECT_EQ(TFDMisc::convert_PByteArray_ToAnsiString(source, 3, 1), "\x8A");
  EXPECT_EQ(TFDMisc::convert_PByteArray_ToAnsiString(source, 3, 4), "");
  EXPECT_EQ(TFDMisc::convert_PByteArray_ToAnsiString(nullptr, 3, 3), "");
  EXPECT_EQ(TFDMisc::convert_PByteArray_ToString(source, 3, 1, 1250), u"\u0160");
  EXPECT_EQ(TFDMisc::convert_PByteArray_ToString(source, 2, 3, 1250), u"");
}

TEST(FDMiscConversion, StreamToHexFromTheCurrentPosition) {
  std::istringstream stream(std::string("\x01\x00\xAB\xFF", 4));
  stream.seekg(1);
  EXPECT_EQ(TFDMisc::convert_Stream_ToString(stream, false), u"00ABFF");
  stream.clear();
  stream.seekg(0);
  EXPECT_EQ(TFDMisc::convert_Stream_ToString(stream, true), u"0100abff");
  stream.clear();
  stream.seekg(2);
  EXPECT_EQ(TFDMisc::convert_Stream_ToAnsiString(stream, 1250), "ABFF");
  std::istringstream empty;
  EXPECT_EQ(TFDMisc::convert_Stream_ToString(empty, false), u"");
}

// ---- Hex and bits ----

TEST(FDMiscHex, ByteToHexAndPutByteToHex) {
  EXPECT_EQ(TFDMisc::byteToHex(171), u"ab");
  EXPECT_EQ(TFDMisc::byteToHex(200), u"c8");
  EXPECT_EQ(TFDMisc::byteToHex(0), u"00");
  std::u16string text = u"01 ";
  TFDMisc::putByteToHEX(171, text);
  TFDMisc::putByteToHEX(5, text);
  EXPECT_EQ(text, u"01 AB 05 ");
}

TEST(FDMiscHex, HexDigitAndHexToByteDoNotValidate) {
  const std::pair<char, int> digits[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15},   {'A', 10},  {'F', 15},
                                         {'g', 16}, {'G', 16}, {'z', 35}, {'\0', 201}, {' ', 233}, {'?', 8}};
  for (auto [c, value] : digits) EXPECT_EQ(TFDMisc::hexDigit(c), value) << int(c);
  EXPECT_EQ(TFDMisc::hexToByte("ab"), 171);
  EXPECT_EQ(TFDMisc::hexToByte("FF"), 255);
  EXPECT_EQ(TFDMisc::hexToByte("1bc"), 0x1B);  // only the first two count
  EXPECT_EQ(TFDMisc::hexToByte("zz"), (35 * 16 + 35) % 256);
  // Short texts are never read past their end.
  EXPECT_EQ(TFDMisc::hexToByte("5"), 5);
  EXPECT_EQ(TFDMisc::hexToByte(""), 0);
}

TEST(FDMiscHex, HexToLongWordUpperCasesTheCallersTextAndReadsAllOfIt) {
  std::u16string s = u"ff";
  EXPECT_EQ(TFDMisc::HexToLongWord(s), 255u);
  EXPECT_EQ(s, u"FF");
  s = u"DeadBeef";
  EXPECT_EQ(TFDMisc::HexToLongWord(s), 0xDEADBEEFu);
  s = u"123456789";  // nine digits wrap
  EXPECT_EQ(TFDMisc::HexToLongWord(s), 0x23456789u);
  s = u"";
  EXPECT_EQ(TFDMisc::HexToLongWord(s), 0u);
  // Every character is read, however long the text.
  s = std::u16string(299, u'0') + u"1";
  EXPECT_EQ(TFDMisc::HexToLongWord(s), 1u);
  s = std::u16string(255, u'0') + u"g";
  EXPECT_THROW(TFDMisc::HexToLongWord(s), EConvertError);
}

TEST(FDMiscHex, HexToLongWordRaisesNoHexNumber) {
  for (std::u16string bad : {u"1g", u"12 ", u"-1", u"0x10", u"\u0416"}) {
    try {
      TFDMisc::HexToLongWord(bad);
      ADD_FAILURE() << show(bad);
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), "No Hex-Number");
    }
  }
  std::u16string s = u"1g";
  EXPECT_THROW(TFDMisc::HexToLongWord(s), EConvertError);
  EXPECT_EQ(s, u"1G");
}

TEST(FDMiscHex, SetBitIntoInt) {
  struct Case {
    int index, bit;
    std::int32_t before, after;
  };
  const Case cases[] = {
      {0, 1, 0, 1},       {31, 1, 0, INT_MIN}, {32, 1, 0, 1},       {35, 5, 0, 8},
      {3, 0, 0xFF, 0xF7}, {3, -1, 8, 0},       {-1, 1, 0, INT_MIN}, {4, 1, 0x10, 0x10},
  };
  for (const Case& c : cases) {
    std::int32_t value = c.before;
    TFDMisc::setBitIntoInt(c.index, c.bit, value);
    EXPECT_EQ(value, c.after) << c.index << " " << c.bit;
  }
  std::uint32_t unsignedValue = 0;
  TFDMisc::setBitIntoInt(31, 1, unsignedValue);
  EXPECT_EQ(unsignedValue, 0x80000000u);
}

// ---- Selection, filling and simple edits ----

TEST(FDMiscSelection, StrToCase) {
  EXPECT_EQ(TFDMisc::StrToCase_FullMatch(u"Integer", {u"byte", u"integer", u"INTEGER"}), 1);
  EXPECT_EQ(TFDMisc::StrToCase_FullMatch(u"\u0416", {u"\u0436"}), -1);  // A-Z only
  EXPECT_EQ(TFDMisc::StrToCase_FullMatch(u"int", {u"integer"}), -1);
  EXPECT_EQ(TFDMisc::StrToCase_FullMatch(u"", {u"a", u""}), 1);
  EXPECT_EQ(TFDMisc::StrToCase_FullMatch(u"x", {}), -1);

  EXPECT_EQ(TFDMisc::StrToCase_PosMatch(u"goto:label", {u"", u"label", u"goto"}), 1);
  EXPECT_EQ(TFDMisc::StrToCase_PosMatch(u"GOTO", {u"goto"}), -1);
  EXPECT_EQ(TFDMisc::StrToCase_PosMatch(u"abc", {u""}), -1);
}

TEST(FDMiscSelection, PadString) {
  struct Case {
    std::u16string text, pad;
    int width;
    TPadCase side;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"7", u"0", 3, pcLeft, u"007"},
      {u"7", u"0", 3, pcRight, u"700"},
      {u"abcd", u"0", 3, pcLeft, u"abcd"},
      {u"abc", u"0", 3, pcRight, u"abc"},
      {u"ab", u"xy", 5, pcLeft, u"xyab"},  // a pad value is never cut
      {u"ab", u"xy", 6, pcRight, u"abxyxy"},
      {u"7", u"", 3, pcLeft, u"7"},  // empty pad: unchanged
      {u"7", u"", 3, pcCenter, u"7"},
      {u"x", u"0", 0, pcLeft, u"x"},
      {u"x", u"0", -5, pcRight, u"x"},
      {u"ab", u"*", 6, pcCenter, u"**ab**"},
      {u"abc", u"*", 6, pcCenter, u"**abc*"},
      {u"ab", u"*", 7, pcCenter, u"**ab***"},  // odd width: the extra copy on the right
      {u"abc", u"*", 7, pcCenter, u"**abc**"},
      {u"", u"*", 3, pcCenter, u"***"},
      {u"ab", u"xy", 7, pcCenter, u"xyabxy"},  // the extra copy would not fit
      {u"abcdefgh", u"*", 5, pcCenter, u"abcdefgh"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TFDMisc::padString(c.text, c.pad, c.width, c.side), c.expected)
        << show(c.text) << " " << show(c.pad) << " " << c.width << " " << c.side;
  }
}

TEST(FDMiscSelection, RemoveAndReplace) {
  struct Case {
    std::u16string sub, value, expected;
  };
  const Case cases[] = {
      {u"a", u"banana", u"bnn"}, {u"an", u"banana", u"ba"}, {u"ab", u"aabb", u""},
      {u"", u"x", u"x"},         {u"xyz", u"abc", u"abc"},  {u"aa", u"aaa", u"a"},
  };
  for (const Case& c : cases) {
    std::u16string value = c.value;
    EXPECT_TRUE(TFDMisc::remove_SubString(c.sub, value));
    EXPECT_EQ(value, c.expected) << show(c.sub) << " from " << show(c.value);
  }

  std::u16string digits = u"a1b2-3.4\u0661 5";
  EXPECT_TRUE(TFDMisc::remove_NotDigitSymbols(digits));
  EXPECT_EQ(digits, u"12345");

  EXPECT_EQ(TFDMisc::replace_Symbol(u"1,2,3", u',', u'.'), u"1.2.3");
  std::u16string value = u"a b c";
  EXPECT_TRUE(TFDMisc::replace_Symbol(u' ', u'_', value));
  EXPECT_EQ(value, u"a_b_c");
}

// ---- Checks ----

TEST(FDMiscChecks, CharacterClasses) {
  EXPECT_FALSE(TFDMisc::check_For_DigitSymbols(u"abc"));
  EXPECT_TRUE(TFDMisc::check_For_DigitSymbols(u"a1"));
  EXPECT_TRUE(TFDMisc::check_For_DigitSymbols(u"\u0661"));   // Arabic-Indic one
  EXPECT_FALSE(TFDMisc::check_For_DigitSymbols(u"\u00B2"));  // superscript two is no decimal digit
  EXPECT_TRUE(TFDMisc::check_All_SymbolsAreDigits(u""));
  EXPECT_TRUE(TFDMisc::check_All_SymbolsAreDigits(u"0123\uFF19"));
  EXPECT_FALSE(TFDMisc::check_All_SymbolsAreDigits(u"12a"));

  EXPECT_FALSE(TFDMisc::check_For_LowerSymbols(u"ABC1"));
  EXPECT_TRUE(TFDMisc::check_For_LowerSymbols(u"ABc"));
  EXPECT_TRUE(TFDMisc::check_For_LowerSymbols(u"\u0436"));
  EXPECT_TRUE(TFDMisc::check_For_LowerSymbols(u"\u00DF"));
  EXPECT_FALSE(TFDMisc::check_For_LowerSymbols(u"\u01C5"));  // titlecase
  EXPECT_FALSE(TFDMisc::check_For_UpperSymbols(u"abc1"));
  EXPECT_TRUE(TFDMisc::check_For_UpperSymbols(u"aBc"));
  EXPECT_TRUE(TFDMisc::check_For_UpperSymbols(u"\u0416"));
  EXPECT_TRUE(TFDMisc::check_For_UpperSymbols(u"\u010C"));
  EXPECT_FALSE(TFDMisc::check_For_UpperSymbols(u"\u01C5"));

  // Cased characters that are no lower- or upper-case letters: ordinal indicators and
  // modifier letters, a combining mark, Roman numerals, circled letters, Greek titlecase.
  for (char16_t c : {u'\u00AA', u'\u00BA', u'\u02B0', u'\u0345', u'\u1D2C', u'\u2170', u'\u24D0', u'\uA770'}) {
    EXPECT_FALSE(TFDMisc::check_For_LowerSymbols(std::u16string(1, c))) << int(c);
  }
  for (char16_t c : {u'\u2160', u'\u24B6', u'\u1F88', u'\u1FFC'}) {
    EXPECT_FALSE(TFDMisc::check_For_UpperSymbols(std::u16string(1, c))) << int(c);
  }
  EXPECT_TRUE(TFDMisc::check_For_LowerSymbols(u"\u2170\u1D6B"));  // U+1D6B is a letter
  EXPECT_TRUE(TFDMisc::check_For_UpperSymbols(u"\u2160\u1E9E"));
}

TEST(FDMiscChecks, SpecialSymbols) {
  const std::u16string all = u"`\u00AC!\"\u00A3$%^&*()_-=+{}[]#~@;:\\|,<>./?V\u00A7\u2116";
  ASSERT_EQ(all.size(), 36u);
  for (char16_t c : all) EXPECT_TRUE(TFDMisc::check_For_SpecialSymbols(std::u16string(1, c))) << int(c);
  EXPECT_FALSE(TFDMisc::check_For_SpecialSymbols(u"abc123 v\u0416'"));
  EXPECT_FALSE(TFDMisc::check_For_SpecialSymbols(u""));
}

TEST(FDMiscChecks, DotsAndDotPosition) {
  EXPECT_TRUE(TFDMisc::check_ForDot(u"1.5"));
  EXPECT_TRUE(TFDMisc::check_ForDot(u"1,5"));
  EXPECT_FALSE(TFDMisc::check_ForDot(u"15"));

  struct Position {
    std::u16string value;
    int digits;
    bool expected;
  };
  const Position positions[] = {
      {u"1.25", 2, true},    {u"1.25", 1, false}, {u"1,250", 3, true}, {u"1,2.50", 2, true},
      {u"1,2.50", 4, false}, {u"12", 0, false},   {u"12.", 0, true},   {u"1.2", -1, false},
  };
  for (const Position& p : positions) {
    EXPECT_EQ(TFDMisc::check_ForDotPosition(p.value, p.digits), p.expected) << show(p.value) << " " << p.digits;
  }

  struct Dot {
    std::u16string value;
    int digits;
    std::u16string expected;
  };
  const Dot dots[] = {
      {u"1234", 2, u"12.34"}, {u"1234", 0, u"1234."}, {u"5", 2, u"0.05"},  {u"12", 2, u"0.12"},
      {u"7", 3, u"0.007"},    {u"", 0, u"0."},        {u"12", -1, u"12."},
  };
  for (const Dot& d : dots) {
    std::u16string value = d.value;
    EXPECT_TRUE(TFDMisc::set_DotPosition(value, d.digits));
    EXPECT_EQ(value, d.expected) << show(d.value) << " " << d.digits;
  }
}

// ---- Field extraction ----

TEST(FDMiscFields, GetValueBefore) {
  std::u16string source = u"12,34";
  EXPECT_EQ(TFDMisc::get_Value_Before(source, u",", true), u"12");
  EXPECT_EQ(source, u"34");
  source = u"1234";
  EXPECT_EQ(TFDMisc::get_Value_Before(source, u",", true), u"1234");
  EXPECT_EQ(source, u"");
  source = u"12,34";
  EXPECT_EQ(TFDMisc::get_Value_Before(source, u",", false), u"12");
  EXPECT_EQ(source, u"12,34");
  EXPECT_EQ(TFDMisc::get_Value_Before(source, u"", true), u"12,34");  // an empty delimiter is never found
  EXPECT_EQ(source, u"");
  source = u",x";
  EXPECT_EQ(TFDMisc::get_Value_Before(source, u",", true), u"");
  EXPECT_EQ(source, u"x");
  // Only the first character of a longer delimiter goes with the value.
  source = u"a::b";
  EXPECT_EQ(TFDMisc::get_Value_Before(source, u"::", true), u"a");
  EXPECT_EQ(source, u":b");
  // Case-sensitive.
  source = u"aXbxc";
  EXPECT_EQ(TFDMisc::get_Value_Before(source, u"x", true), u"aXb");

  source = u"1 2-3,rest";
  EXPECT_EQ(TFDMisc::get_Value_Before(source, u",", true, u" -"), u"123");
  EXPECT_EQ(source, u"rest");
}

TEST(FDMiscFields, GetValueBetweenDelimiters) {
  struct Case {
    std::u16string source;
    bool deleteDelimiter, deleteData;
    std::u16string d1, d2, value, rest;
  };
  const Case cases[] = {
      {u"", true, true, u"<", u">", u"", u""},           {u"<a>b", true, true, u"<", u">", u"a", u">b"},
      {u"<a>b", false, true, u"<", u">", u"<a", u">b"},  {u"<a>b", true, false, u"<", u">", u"a", u"a>b"},
      {u"<>ab", true, true, u"<", u">", u">ab", u">ab"},  // the second delimiter at the start
      {u"<ab", true, true, u"<", u">", u"ab", u"ab"},     // no second delimiter
      {u"a>b", true, true, u"<", u">", u"a", u">b"},      // no first delimiter in front
      {u"a>b", true, true, u"", u"", u"a>b", u"a>b"},    {u"[[a]]b", true, true, u"[[", u"]]", u"a", u"]]b"},
  };
  for (const Case& c : cases) {
    std::u16string source = c.source;
    EXPECT_EQ(TFDMisc::get_Value_BetweenDelimiters(source, c.deleteDelimiter, c.deleteData, c.d1, c.d2), c.value)
        << show(c.source);
    EXPECT_EQ(source, c.rest) << show(c.source);
  }
}

TEST(FDMiscFields, ItIsDelimiter) {
  const StringList delimiters{u",", u"Ab"};
  const StringList none;
  EXPECT_TRUE(TFDMisc::it_IsDelimiter(u",", &delimiters));
  EXPECT_TRUE(TFDMisc::it_IsDelimiter(u"aB", &delimiters));
  EXPECT_FALSE(TFDMisc::it_IsDelimiter(u";", &delimiters));
  EXPECT_FALSE(TFDMisc::it_IsDelimiter(u"", &none));
  EXPECT_FALSE(TFDMisc::it_IsDelimiter(u",", nullptr));
}

TEST(FDMiscFields, GetFirstValueAfterDelimiter) {
  const StringList comma{u","};
  const StringList bars{u"|", u"||"};
  const StringList letter{u"x"};
  struct Case {
    std::u16string source;
    bool firstIsEmpty, deleteDelimiter, deleteData;
    const StringList* delimiters;
    std::u16string value, rest;
  };
  const Case cases[] = {
      {u",a,b", false, true, true, &comma, u"a", u",b"},
      {u"a,b", false, true, false, &comma, u"a", u"a,b"},
      // A leading delimiter that is kept gives an empty value, and the scan goes on.
      {u",a,b", false, false, true, &comma, u",a", u",b"},
      {u"ab,", false, true, true, &comma, u"ab,", u"ab,"},  // the last character is never tested
      {u",ab", false, true, true, &comma, u"ab", u"ab"},
      {u",a,b", true, true, true, &comma, u",a", u",b"},
      {u"a||b", false, true, true, &bars, u"a", u"||b"},
      {u"||b", false, true, true, &bars, u"b", u"b"},  // the longest delimiter is removed whole
      {u"aXb", false, true, true, &letter, u"a", u"Xb"},
      {u"", false, true, true, &comma, u"", u""},
      {u"a,b", false, true, true, nullptr, u"", u"a,b"},
  };
  for (const Case& c : cases) {
    std::u16string source = c.source;
    EXPECT_EQ(
        TFDMisc::get_FirstValue_AfterDelimiter(source, c.firstIsEmpty, c.deleteDelimiter, c.deleteData, c.delimiters),
        c.value)
        << show(c.source);
    EXPECT_EQ(source, c.rest) << show(c.source);
  }
}

TEST(FDMiscFields, GetValuesAfterDelimiters) {
  const StringList comma{u","};
  const StringList bars{u"|", u"||"};
  struct Case {
    std::u16string source;
    bool firstIsEmpty;
    const StringList* delimiters;
    Items values;
  };
  const Case cases[] = {
      {u"a,b,c", false, &comma, {u"a", u"b", u"c"}},
      {u"a,b,", false, &comma, {u"a", u"b,"}},  // a trailing delimiter stays in the last value
      {u",a", false, &comma, {u"a"}},
      {u"a,,b", false, &comma, {u"a", u",b"}},
      {u"abc", false, &comma, {u"abc"}},
      {u",", false, &comma, {u""}},
      {u"", false, &comma, {}},
      {u"a||b|c", false, &bars, {u"a", u"b", u"c"}},
      {u"a,b,c", true, &comma, {u"a", u",b", u",c"}},
      {u",a,a", true, &comma, {u",a", u",a"}},
  };
  for (const Case& c : cases) {
    StringList values{u"old"};
    EXPECT_EQ(TFDMisc::get_Values_AfterDelimiters(c.source, c.firstIsEmpty, c.delimiters, &values), 0);
    EXPECT_EQ(values.items(), c.values) << show(c.source);
  }
  StringList values;
  EXPECT_EQ(TFDMisc::get_Values_AfterDelimiters(u"a,b", false, nullptr, &values), -18);
  EXPECT_EQ(TFDMisc::get_Values_AfterDelimiters(u"a,b", false, &comma, nullptr), -18);
}

TEST(FDMiscFields, FillAnswerListWithStringList) {
  const StringList comma{u","};
  struct Case {
    std::u16string source;
    Items items;
  };
  const Case cases[] = {
      {u",a,,b,", {u"", u"a", u"", u"b"}},  // empty first and middle item, no empty last one
      {u"a", {u"a"}},
      {u"", {}},
      {u",", {u""}},
      {u",,", {u"", u""}},
  };
  for (const Case& c : cases) {
    StringList target{u"old"};
    EXPECT_EQ(TFDMisc::fillAnswerList(c.source, &comma, &target), static_cast<int>(c.items.size()));
    EXPECT_EQ(target.items(), c.items) << show(c.source);
  }

  // The list's own lookup: without regard to case; longer delimiters never match one character.
  const StringList mixed{u"\u0436", u"ab", u"\t"};
  StringList target;
  EXPECT_EQ(TFDMisc::fillAnswerList(u"1\u04162ab3\t4", &mixed, &target), 3);
  EXPECT_EQ(target.items(), (Items{u"1", u"2ab3", u"4"}));

  const StringList none;
  EXPECT_EQ(TFDMisc::fillAnswerList(u"a,b", &none, &target), 1);
  EXPECT_EQ(target.items(), (Items{u"a,b"}));

  target.Add(u"stale");
  EXPECT_EQ(TFDMisc::fillAnswerList(u"a,b", nullptr, &target), -1);
  EXPECT_EQ(target.Count(), 0);
  EXPECT_EQ(TFDMisc::fillAnswerList(u"a,b", &comma, nullptr), -1);
}

TEST(FDMiscFields, FillAnswerListWithArray) {
  StringList target{u"old"};
  EXPECT_EQ(TFDMisc::fillAnswerList(u",a,,b,", Items{u","}, &target), 4);
  EXPECT_EQ(target.items(), (Items{u"", u"a", u"", u"b"}));
  // A-Z without regard to case; other letters and longer elements must match exactly / never.
  EXPECT_EQ(TFDMisc::fillAnswerList(u"1x2X3\u04164", Items{u"X", u"\u0436", u"34"}, &target), 3);
  EXPECT_EQ(target.items(), (Items{u"1", u"2", u"3\u04164"}));
  EXPECT_EQ(TFDMisc::fillAnswerList(u"a,b", Items{}, &target), 1);
  EXPECT_EQ(target.items(), (Items{u"a,b"}));
  EXPECT_EQ(TFDMisc::fillAnswerList(u"", Items{u","}, &target), 0);
  EXPECT_EQ(TFDMisc::fillAnswerList(u"a", Items{u","}, nullptr), -1);
}

// ---- Special symbols ----

using FDMiscSpecialSymbols = SystemPage1250;

TEST_F(FDMiscSpecialSymbols, InputEscapes) {
  struct Case {
    std::u16string input, output;
  };
  const std::u16string e(1, ESC);
  const Case cases[] = {
      // Named control characters, in any case.
      {u"[LF]", u"\n"},
      {u"[\\N]", u"\n"},
      {u"[lf]", u"\n"},
      {u"[\\n]", u"\n"},
      {u"[TAB]", u"\t"},
      {u"[HT]", u"\t"},
      {u"[\\T]", u"\t"},
      {u"[tab]", u"\t"},
      {u"[CR]", u"\r"},
      {u"[\\R]", u"\r"},
      {u"[cr]", u"\r"},
      {u"[NEW LINE]", u"\r\n"},
      {u"[LINE BREAK]", u"\r\n"},
      {u"[Line Break]", u"\r\n"},
      // Every printer escape.
      {u"[1B!08]", e + u"!\b"},
      {u"[1B 10]", e + u" 16"},
      {u"[1B31E]", e + u"330"},
      {u"[1BE01]", e + u"E1"},
      {u"[1BG00]", e + u"G0"},
      {u"[1BI00]", e + u"I0"},
      {u"[1BI01]", e + u"I\x01"},
      {u"[1BA00]", e + u"a0"},
      {u"[1ba02]", e + u"a\x02"},
      {u"[1BU01]", e + u"u1"},
      {u"[1BBFF]", e + u"B255"},
      {u"[1BJ41]", e + u"JA"},
      {u"[1BD8A]", e + u"d\u0160"},  // the byte is a character of the system page
      {u"[1B$0102]", e + u"$\x01\x02"},
      {u"[1B\\6400]", e + u"\\d" + std::u16string(1, u'\0')},
      {u"[1BM]", e + u"m"},
      // The first prefix in table order wins wherever it stands; XX is always at 4-5.
      {u"[1B!1BE]", e + u"!" + std::u16string(1, ESC)},
      {u"[X1BE01]", e + u"E224"},
      // Tokens too short for their bytes give what the token holds.
      {u"[1B!]", e + u"!"},
      {u"[1B!0]", e + u"!"},
      {u"[1BE]", e + u"E"},
      {u"[1B$01]", e + u"$\x01"},
      {u"[1B$010]", e + u"$\x01"},
      {u"[1B ]", e + u" "},
      // Hex escapes of three characters.
      {u"[\\1F]", u"\x1F"},
      {u"[\\20]", u" "},
      {u"[\\00]", std::u16string(1, u'\0')},
      {u"[\\41]", u""},
      {u"[abc]", u""},
      {u"[[LF]", u""},
      // Other tokens stay, without their brackets.
      {u"[HELLO]", u"HELLO"},
      {u"[ab]", u"ab"},
      {u"[]", u""},
      {u"[a\\nb]", u"a\nb"},
      // Text outside brackets; backslash letters anywhere in the text.
      {u"plain", u"plain"},
      {u"a\\nb\\Nc", u"a\nb\nc"},
      {u"\\t\\T\\r\\R", u"\t\t\r\r"},
      {u"a]b", u"a]b"},
      {u"[LF]abc[1B!08]", u"\nabc" + e + u"!\b"},
      // An unclosed bracket: the rest as it stands.
      {u"ab[LF", u"ab[LF"},
      {u"ab[c\\n", u"ab[c\n"},
      {u"[", u"["},
      // Bytes of a printer escape are device data: never taken for a backslash letter.
      {u"[1B\\6E00]", e + u"\\n" + std::u16string(1, u'\0')},
      {u"[1BJ5C]n", e + u"J\\n"},
      {u"\\[1BJ6E]", u"\\" + e + u"Jn"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TFDMisc::prepare_InputForSpecialSymbols(c.input), c.output) << show(c.input);
  }
}

TEST_F(FDMiscSpecialSymbols, OneControlCharacterValue) {
  struct Case {
    std::u16string value, result;
  };
  const Case cases[] = {
      {u"LF", u"\n"},
      {u"\\N", u"\n"},
      {u"#10", u"\n"},
      {u"[LF]", u"\n"},
      {u"[\\N]", u"\n"},
      {u"TAB", u"\t"},
      {u"HT", u"\t"},
      {u"\\T", u"\t"},
      {u"#9", u"\t"},
      {u"[TAB]", u"\t"},
      {u"[HT]", u"\t"},
      {u"[\\T]", u"\t"},
      {u"CR", u"\r"},
      {u"\\R", u"\r"},
      {u"#13", u"\r"},
      {u"[CR]", u"\r"},
      {u"[\\R]", u"\r"},
      {u"NEW LINE", u"\r\n"},
      {u"LINE BREAK", u"\r\n"},
      {u"[NEW LINE]", u"\r\n"},
      {u"[LINE BREAK]", u"\r\n"},
      {u"lf", u"\n"},
      {u"[new line]", u"\r\n"},
      {u"[ht]", u"\t"},
      {u"abc", u"abc"},
      {u"#10 ", u"#10 "},
      {u"#11", u"#11"},
      {u"", u""},
      {u",", u","},
      {u"a\\nb", u"a\nb"},
      {u"x\\T", u"x\t"},
  };
  for (const Case& c : cases) EXPECT_EQ(TFDMisc::prepare_SpecialSymbol(c.value), c.result) << show(c.value);
}

// ---- Bad input ----

TEST_F(FDMiscSpecialSymbols, ArbitraryInputNeverBreaksAnything) {
  const std::u16string alphabet = std::u16string(u"[]\\1B!$ M0nT,|aE\u0416") + char16_t(0xD800) + char16_t(0);
  const StringList delimiters{u",", u"|", u"||", u"[]"};
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 3000; ++round) {
    std::u16string text;
    const int length = static_cast<int>(next() % 24);
    for (int i = 0; i < length; ++i) text.push_back(alphabet[next() % alphabet.size()]);

    // Escapes never make a text longer.
    EXPECT_LE(TFDMisc::prepare_InputForSpecialSymbols(text).size(), text.size()) << show(text);
    EXPECT_LE(TFDMisc::prepare_SpecialSymbol(text).size(), text.size());

    StringList values;
    ASSERT_EQ(TFDMisc::get_Values_AfterDelimiters(text, (round & 1) != 0, &delimiters, &values), 0);
    std::size_t total = 0;
    for (const auto& v : values) total += v.size();
    EXPECT_LE(total, text.size());
    EXPECT_GE(TFDMisc::fillAnswerList(text, &delimiters, &values), 0);

    std::u16string source = text;
    TFDMisc::get_FirstValue_AfterDelimiter(source, false, true, true, &delimiters);
    EXPECT_LE(source.size(), text.size());
    source = text;
    TFDMisc::get_Value_BetweenDelimiters(source, true, true, u"[", u"]");
    source = text;
    TFDMisc::get_Value_Before(source, u"||", true, u"[]");
    EXPECT_LE(
        TFDMisc::padString(text, text.substr(0, 2), static_cast<int>(next() % 40) - 5, TPadCase(round % 3)).size(),
        std::max<std::size_t>(text.size(), 35));
    source = text;
    try {
      TFDMisc::HexToLongWord(source);
    } catch (const EConvertError&) {
    }
  }
}

}  // namespace
}  // namespace varnik::common
