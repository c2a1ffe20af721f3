#include "platform/code_page.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace varnik::platform {
namespace {

std::string allBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

class OwnPage : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(OwnPage, EveryByteSurvivesDecodeAndEncode) {
  const std::string bytes = allBytes();
  const std::u16string text = CodePage::decode(bytes, GetParam());
  ASSERT_EQ(text.size(), 256u);
  for (int b = 0; b < 128; ++b) EXPECT_EQ(text[b], b) << "ASCII byte " << b;
  EXPECT_EQ(CodePage::encode(text, GetParam()), bytes);
}

// glibc's converters of the same pages are an independent source of the mappings; they
// refuse the bytes a page leaves undefined, which map to their own control code here.
TEST_P(OwnPage, DefinedBytesAgreeWithGlibc) {
  const std::string name = "CP" + std::to_string(GetParam());
  iconv_t cd = iconv_open("UTF-16LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "glibc has no " << name;
  int defined = 0;
  for (int b = 0x80; b < 256; ++b) {
    char in = static_cast<char>(b);
    char out[4] = {};
    char* inPtr = &in;
    char* outPtr = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const std::u16string ours = CodePage::decode(std::string(1, in), GetParam());
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
      EXPECT_EQ(ours, std::u16string(1, static_cast<char16_t>(b))) << "undefined byte " << b;
      continue;
    }
    ++defined;
    const char16_t theirs =
        static_cast<char16_t>(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
    EXPECT_EQ(ours, std::u16string(1, theirs)) << "byte " << b;
  }
  iconv_close(cd);
  EXPECT_GT(defined, 120);
}

INSTANTIATE_TEST_SUITE_P(Pages, OwnPage, ::testing::Values(1250u, 1251u, 1252u));

TEST(CodePage, KnownMappings) {
  struct Case {
    std::uint32_t page;
    unsigned char byte;
    char16_t character;
  };
  const Case cases[] = {
      {1251, 0xC0, u'\u0410'}, {1251, 0xFF, u'\u044F'}, {1251, 0xA8, u'\u0401'}, {1251, 0xB9, u'\u2116'},
      {1251, 0x88, u'\u20AC'}, {1251, 0x98, u'\u0098'}, {1250, 0x8A, u'\u0160'}, {1250, 0xE8, u'\u010D'},
      {1250, 0x9A, u'\u0161'}, {1250, 0xF0, u'\u0111'}, {1250, 0x81, u'\u0081'}, {1252, 0x80, u'\u20AC'},
      {1252, 0xE9, u'\u00E9'}, {1252, 0x9F, u'\u0178'}, {1252, 0x8D, u'\u008D'},
  };
  for (const Case& c : cases) {
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(CodePage::decode(byte, c.page), std::u16string(1, c.character)) << c.page << " " << int(c.byte);
    EXPECT_EQ(CodePage::encode(std::u16string(1, c.character), c.page), byte) << c.page << " " << int(c.byte);
  }
}

TEST(CodePage, CharactersThePageLacksBecomeQuestionMarks) {
  // Cyrillic in 1250, Latin with caron in 1251, both in 1252; a surrogate pair (one
  // character) and a lone surrogate give one '?' each.
  EXPECT_EQ(CodePage::encode(u"a\u0416b", 1250), "a?b");
  EXPECT_EQ(CodePage::encode(u"\u010D\u0161", 1251), "??");
  EXPECT_EQ(CodePage::encode(u"\u0416\u010D", 1252), "??");
  EXPECT_EQ(CodePage::encode(u"x\U0001F600y\xD800", 1250), "x?y?");
}

TEST(CodePage, OtherPagesGoThroughIconv) {
  EXPECT_TRUE(CodePage::supported(866));
  EXPECT_EQ(CodePage::decode("\x80\xAF", 866), u"\u0410\u043F");
  EXPECT_EQ(CodePage::encode(u"\u0410\u043F\u010D", 866), "\x80\xAF?");
  EXPECT_EQ(CodePage::encode(u"\u00E9\U0001F600", 65001), "\xC3\xA9\xF0\x9F\x98\x80");
  // Invalid UTF-8 decodes to U+FFFD, and so does an incomplete sequence at the end.
  EXPECT_EQ(CodePage::decode("a\xFF"
                             "b\xC3",
                             65001),
            u"a\uFFFDb\uFFFD");
}

TEST(CodePage, UnsupportedPageGivesNothing) {
  EXPECT_FALSE(CodePage::supported(4242));
  EXPECT_EQ(CodePage::decode("abc", 4242), u"");
  EXPECT_EQ(CodePage::encode(u"abc", 4242), "");
}

TEST(CodePage, ArbitraryInputConvertsWithoutBreaking) {
  std::uint32_t seed = 777;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int round = 0; round < 500; ++round) {
    std::string bytes;
    std::u16string text;
    const int length = static_cast<int>(next() % 40);
    for (int i = 0; i < length; ++i) {
      bytes.push_back(static_cast<char>(next() & 0xFF));
      text.push_back(static_cast<char16_t>(next() & 0xFFFF));
    }
    for (std::uint32_t page : {1250u, 1251u, 65001u, 932u, 1200u, 50220u}) {
      const std::u16string decoded = CodePage::decode(bytes, page);
      const std::string encoded = CodePage::encode(text, page);
      if (page == 1250 || page == 1251) {
        EXPECT_EQ(decoded.size(), bytes.size());
        EXPECT_LE(encoded.size(), text.size());
      }
    }
  }
}

class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(CodePage, SystemAnsiIs1250UnlessTheEnvironmentNamesAnotherPage) {
  struct Case {
    std::optional<std::string> value;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {std::nullopt, 1250}, {"1251", 1251},  {" 1252 ", 1252}, {"866", 866},   {"", 1250},
      {"12x", 1250},        {"-1251", 1250}, {"0", 1250},      {"4242", 1250}, {"99999999999", 1250},
  };
  for (const Case& c : cases) {
    ScopedEnv env("VARNIK_ANSI_CODEPAGE", c.value);
    EXPECT_EQ(CodePage::systemAnsi(), c.expected) << c.value.value_or("(unset)");
  }
  // Page 0 is the system page itself.
  ScopedEnv env("VARNIK_ANSI_CODEPAGE", "1251");
  EXPECT_EQ(CodePage::decode("\xC0", 0), u"\u0410");
}

}  // namespace
}  // namespace varnik::platform
