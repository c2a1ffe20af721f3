// The protocol base's services around the exchange: answer splitting, text conversion,
// rounding, unframed traffic, the log settings and the status-bit table.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "legacy_rig.hpp"
#include "platform/text.hpp"

namespace varnik::legacy::testing {
namespace {

TEST(BaseServices, Str2StringsSplitsAtUpToThreeLevels) {
  TFP_BASE base(kComPort, 9600);
  struct Case {
    std::string text, s1, s2, s3;
    std::vector<std::u16string> pieces;
  };
  const Case cases[] = {
      {"1;2,3;4", ",", ";", "", {u"1", u"2", u"3", u"4"}},
      {"1;2,3;4", ",", "", "", {u"1;2", u"3;4"}},
      {"a:b;c,d", ",", ";", ":", {u"a", u"b", u"c", u"d"}},
      {"a,,b,", ",", ";", "", {u"a", u"", u"b"}},
      {"whole", "", ";", "", {u"whole"}},
      {"", ",", "", "", {}},
      {"\xC8\xE2,x", ",", "", "", {u"Čâ", u"x"}},  // pieces in the system's code page
  };
  for (const Case& c : cases) {
    platform::StringList out{u"kept"};
    base.Str2Strings(c.text, out, c.s1, c.s2, c.s3);
    std::vector<std::u16string> expected{u"kept"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(out.items(), expected) << c.text;
  }
}

TEST(BaseServices, CodePageConversionsStopAtTheFirstZero) {
  TFP_BASE base(kComPort, 9600);
  EXPECT_EQ(base.WideStringToAnsiString(u"", 1251), "");
  EXPECT_EQ(base.WideStringToAnsiString(u"Да", 1251), "\xC4\xE0");
  EXPECT_EQ(base.WideStringToAnsiString(std::u16string(u"ab\0cd", 5), 1250), "ab");
  EXPECT_EQ(base.AnsiStringToWideString(std::string("\xC4\xE0\0x", 4), 1251), u"Да");
  EXPECT_EQ(base.AnsiStringToWideString("\x8A", 1250), u"Š");
  EXPECT_EQ(base.WideStringToAnsiString(u"x", 4242), "");  // a page that is not supported

  base.set_LastErrorCode(-7);
  base.set_LastErrorMessage("\x8A");
  std::int32_t code = 0;
  std::u16string text;
  EXPECT_EQ(base.Get_LastErrorCode(code), 0);
  EXPECT_EQ(code, -7);
  EXPECT_EQ(base.Get_LastErrorMessage(text), 0);
  EXPECT_EQ(text, u"Š");
}

TEST(BaseServices, RoundingTakesHalvesAwayFromZero) {
  struct Case {
    double x;
    std::int64_t rounded;
  };
  for (const Case& c : {Case{2.5, 3}, Case{-2.5, -3}, Case{2.4, 2}, Case{-2.4, -2}, Case{0.49999999, 1}, Case{2.449, 2},
                        Case{7.0, 7}, Case{0.0, 0}, Case{1e300, INT64_MAX}, Case{NAN, 0}})
    EXPECT_EQ(TFP_BASE::SciRound(c.x), c.rounded) << c.x;
  EXPECT_DOUBLE_EQ(double(TFP_BASE::RoundD(1.005, 2)), 1.01);
  EXPECT_DOUBLE_EQ(double(TFP_BASE::RoundD(-1.234, 1)), -1.2);
  // Step by step from three decimals: 1.2445 -> 1.245 -> 1.25; at once to two: 1.24.
  EXPECT_DOUBLE_EQ(TFP_BASE::RoundDoubleFromTo(1.2445, 2, 4), 1.25);
  EXPECT_DOUBLE_EQ(TFP_BASE::RoundDoubleFromTo(1.2445, 2, 2), 1.24);
}

TEST(BaseServices, UnframedTextGoesOutByteByByteAndIsReadToItsTerminator) {
  LegacyRig rig(Transport::Pty);
  rig.sim().set_raw_answer(std::string("ready\r", 6));
  ASSERT_EQ(rig.open(), 0);
  EXPECT_TRUE(rig.driver().SEND_STR(1251, u"", true, 0x0D));
  EXPECT_TRUE(rig.driver().SEND_STR(1251, u"Да", true, 0x0D));
  std::string out;
  EXPECT_TRUE(rig.driver().TOTAL_READ(true, 0x0D, 1000, out));
  EXPECT_EQ(out, "ready\r");
  ASSERT_TRUE(rig.sim().wait_for_raw_requests(1, std::chrono::seconds(2)));
  EXPECT_EQ(rig.sim().raw_requests()[0], "\xC4\xE0\r");
  EXPECT_TRUE(rig.con().HEX_ANSWER.ends_with(u"] Answer  : 72 65 61 64 79 0D "))
      << platform::toUtf8(rig.con().HEX_ANSWER);
  // Without a terminator the read ends with the silence after the bytes; nothing came: false.
  EXPECT_FALSE(rig.driver().TOTAL_READ(false, 0, 100, out));
  EXPECT_EQ(out, "");
  rig.con().Close();
  EXPECT_FALSE(rig.driver().SEND_STR(1251, u"x", false, 0));
}

TEST(BaseServices, LogFolderAndFileAreCheckedBeforeTheyAreTaken) {
  TempFolder dir;
  TFP_BASE base(kComPort, 9600);
  TConnector& con = *base.SERIAL_CONNECTION;
  EXPECT_EQ(base.set_LogFolder(u"  "), -1);
  EXPECT_EQ(base.set_LogFolder(dir.wide() + u"a/b"), 0);
  EXPECT_EQ(con.log_Folder(), dir.wide() + u"a/b/");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "a/b"));
  // A folder under a file cannot be made.
  std::ofstream(dir.path() + "file") << "x";
  EXPECT_EQ(base.set_LogFolder(dir.wide() + u"file/sub"), -1);

  EXPECT_EQ(base.set_LogFile(u"traffic.txt"), 0);
  EXPECT_EQ(con.log_FileName(), u"traffic.txt");
  EXPECT_TRUE(dir.read("a/b/traffic.txt").ends_with(":Log file creation\r\n"));
  EXPECT_EQ(base.set_LogFile(u"no/such/file.txt"), -3);
  EXPECT_EQ(con.log_FileName(), u"traffic.txt");
  // An existing log is taken again; a link, even to nothing, and another program's file are
  // not, and stay as they are.
  EXPECT_EQ(base.set_LogFile(u"traffic.txt"), 0);
  std::filesystem::create_symlink(dir.path() + "nowhere.txt", dir.path() + "a/b/link.txt");
  std::ofstream(dir.path() + "a/b/notes.txt") << "my notes\n";
  EXPECT_EQ(base.set_LogFile(u"link.txt"), -3);
  EXPECT_EQ(base.set_LogFile(u"notes.txt"), -3);
  EXPECT_EQ(con.log_FileName(), u"traffic.txt");
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "nowhere.txt"));
  EXPECT_EQ(dir.read("a/b/notes.txt"), "my notes\n");
  con.set_LogFolder(u"");
  EXPECT_EQ(base.set_LogFile(u"x.txt"), -1);
  base.SET_SERVICE_MODE(true);
  EXPECT_TRUE(con.SERVICE_MODE);
}

TEST(BaseServices, StatusBitTableIsClearedAndUncheckedByTheBase) {
  TestDriver d(kComPort, 9600);
  for (auto& byte : d.ERROR_SWITCHES)
    for (T_SWITCH_VALUE& bit : byte) bit = {true, u"msg", u"men", true};
  d.REFRESH_STBYTES();  // the test driver takes the (zero) status bytes
  d.offSwithcesChecking();
  for (const auto& byte : d.ERROR_SWITCHES)
    for (const T_SWITCH_VALUE& bit : byte) {
      EXPECT_FALSE(bit.SW_VAL);
      EXPECT_FALSE(bit.toCheckForError);
    }
  d.ERROR_SWITCHES[5][7].SW_VAL = true;
  d.INIT_SWITHCES();
  EXPECT_FALSE(d.ERROR_SWITCHES[5][7].SW_VAL);
  EXPECT_EQ(d.ERROR_SWITCHES[5][7].ERR_MSG, u"");
  EXPECT_EQ(d.ERROR_SWITCHES[5][7].ERR_MEN, u"men");
  d.GET_STBYTE(6);  // no such byte: nothing happens
  EXPECT_EQ(d.F_S(6), 0);
}

TEST(BaseServices, AnEmptyDataFieldIsAnEmptyText) {
  LegacyRig rig(Transport::Tcp);
  ASSERT_EQ(rig.open(), 0);
  std::string out = "stale";
  ASSERT_TRUE(rig.run(0x30, "", &out));
  EXPECT_EQ(out, "");
  EXPECT_EQ(rig.driver().Get_FAnswer2String(), "");
}

}  // namespace
}  // namespace varnik::legacy::testing
