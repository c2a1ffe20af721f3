// The field splitter, the version reader and the log writers.
#include "legacy/drivers/helpers.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "common/errors/log_settings.hpp"
#include "legacy_rig.hpp"
#include "platform/text.hpp"

namespace varnik::legacy::testing {
namespace {

using platform::StringList;

std::vector<std::u16string> items(const StringList& l) { return l.items(); }

TEST(Splitter, SplitKorvanKeepsInnerAndLeadingEmptyPiecesButNoTrailingOne) {
  struct Case {
    std::u16string text, separator;
    std::vector<std::u16string> pieces;
  };
  const Case cases[] = {
      {u"a,b", u",", {u"a", u"b"}},
      {u"a,,b", u",", {u"a", u"", u"b"}},
      {u",a", u",", {u"", u"a"}},
      {u"a,", u",", {u"a"}},
      {u",", u",", {u""}},
      {u"abc", u",", {u"abc"}},
      {u"a\tb", u"\t", {u"a", u"b"}},
      // A longer separator: a partial match at the very end is cut off the last piece.
      {u"ab;", u";;", {u"ab"}},
      {u"a;;b", u";;", {u"a", u"b"}},
  };
  for (const Case& c : cases) {
    StringList list;
    EXPECT_TRUE(SplitKorvan(c.text, c.separator, &list));
    EXPECT_EQ(items(list), c.pieces) << platform::toUtf8(c.text);
  }
  StringList list;
  EXPECT_FALSE(SplitKorvan(u"", u",", &list));
  EXPECT_FALSE(SplitKorvan(u"a,b", u"", &list));
  EXPECT_FALSE(SplitKorvan(u"a,b", u",", nullptr));
  EXPECT_TRUE(list.empty());
}

TEST(Splitter, WS2StringsAppliesEverySeparatorInTurnAndAppends) {
  struct Case {
    std::u16string text;
    StringList separators;
    std::vector<std::u16string> pieces;
  };
  const Case cases[] = {
      {u"", {u","}, {}},
      {u"1,2", {}, {u"1,2"}},
      {u"1,2;3", {u",", u";"}, {u"1", u"2", u"3"}},
      {u"1,2;3", {u","}, {u"1", u"2;3"}},
      {u"a,,b,", {u","}, {u"a", u"", u"b"}},
      {u"x;;y", {u",", u""}, {u"x;;y"}},  // pieces without the separator go over as they are
  };
  for (const Case& c : cases) {
    StringList result{u"kept"};
    WS2Strings(c.text, result, c.separators);
    std::vector<std::u16string> expected{u"kept"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(items(result), expected) << platform::toUtf8(c.text);
  }
}

TEST(Version, TheCompiledInVersionAsMajorMinorRelease) {
  std::int32_t major = -1, minor = -1, release = -1, build = -1;
  std::u16string text = u"old";
  GetFileVersion(major, minor, release, build, text);
  EXPECT_EQ(major, VARNIK_VERSION_MAJOR);
  EXPECT_EQ(build, VARNIK_VERSION_BUILD);
  EXPECT_EQ(text, platform::intToStr(VARNIK_VERSION_MAJOR) + u"." + platform::intToStr(VARNIK_VERSION_MINOR) + u"." +
                      platform::intToStr(VARNIK_VERSION_RELEASE));
  // Without version information: no text, the numbers as they were.
  GetFileVersion(std::nullopt, major, minor, release, build, text);
  EXPECT_EQ(text, u"");
  EXPECT_EQ(major, VARNIK_VERSION_MAJOR);
}

TEST(Logs, TheCappedLogKeepsLimitMinusOneLinesInCodePage1251) {
  TempFolder dir;
  {
    std::string lines;
    for (int i = 0; i < 2000; ++i) lines += "line " + std::to_string(i) + "\r\n";
    std::ofstream(dir.path() + "c.txt", std::ios::binary) << lines;
  }
  ASSERT_TRUE(writeCappedLog(2000, dir.wide(), u"c.txt", u"Привет"));
  auto lines = dir.lines("c.txt");
  ASSERT_EQ(lines.size(), 1999u);
  EXPECT_EQ(lines.front(), "line 2");
  EXPECT_EQ(lines.back(), "\xCF\xF0\xE8\xE2\xE5\xF2");  // the bytes of code page 1251
  // Over the limit again: two lines go, the new ones stay at the end.
  ASSERT_TRUE(writeCappedLog(2000, dir.wide(), u"c.txt", u"a\r\nb"));
  lines = dir.lines("c.txt");
  ASSERT_EQ(lines.size(), 1999u);
  EXPECT_EQ(lines.front(), "line 4");
  EXPECT_EQ(lines[1996], "\xCF\xF0\xE8\xE2\xE5\xF2");
  EXPECT_EQ(lines[1997], "a");
  EXPECT_EQ(lines[1998], "b");
  // Below the limit nothing goes.
  ASSERT_TRUE(writeCappedLog(3, dir.wide(), u"small.txt", u"one"));
  ASSERT_TRUE(writeCappedLog(3, dir.wide(), u"small.txt", u"two"));
  EXPECT_EQ(dir.read("small.txt"), "one\r\ntwo\r\n");
}

TEST(Logs, WritersNeverThrowAndAppendTheirLines) {
  TempFolder dir;
  const std::u16string missing = dir.wide() + u"no/such/folder/";
  EXPECT_FALSE(writeCappedLog(10, missing, u"c.txt", u"x"));
  EXPECT_FALSE(writeDebugLog(missing, u"d.txt", u"x"));
  EXPECT_FALSE(writeErrorLog(missing, u"x"));

  ASSERT_TRUE(writeDebugLog(dir.wide(), u"d.txt", u"one"));
  ASSERT_TRUE(writeDebugLog(dir.wide(), u"d.txt", u"two"));
  EXPECT_EQ(dir.read("d.txt"), "one\r\ntwo\r\n");

  ASSERT_TRUE(writeErrorLog(dir.wide(), u"TKT630_BOSNA_01.CMD_33_0_0: boom"));
  const std::string path = platform::toUtf8(errorLogPath(dir.wide()));
  EXPECT_TRUE(path.ends_with("_LOG.txt")) << path;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::getline(in, line);
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d:TKT630_BOSNA_01\.CMD_33_0_0: boom\r)")))
      << line;

  // The folder the drivers' error log goes to by default is the project's log folder.
  EXPECT_EQ(unitLogFolder(), common::projectLogFolder());
  setUnitLogFolder(dir.wide());
  EXPECT_EQ(unitLogFolder(), dir.wide());
}

TEST(Logs, ObjectsOnSeveralThreadsLoseNoLineOfASharedLog) {
  TempFolder dir;
  constexpr int kThreads = 4, kLines = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) writeCappedLog(2000, dir.wide(), u"shared.txt", platform::intToStr(t * 1000 + i));
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(dir.lines("shared.txt").size(), std::size_t(kThreads * kLines));
}

}  // namespace
}  // namespace varnik::legacy::testing
