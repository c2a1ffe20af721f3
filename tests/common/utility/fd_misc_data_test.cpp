#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/utility/fd_misc.hpp"
#include "support/temp_folder.hpp"
#include "support/fake_clock.hpp"
#include "support/counting_loop.hpp"
#include "platform/message_loop.hpp"
#include "platform/text.hpp"

namespace varnik::common {
namespace {

using device::test_files::TempFolder;
using platform::fromUtf8;
using platform::StringList;
using Items = std::vector<std::u16string>;

std::u16string writeFile(const TempFolder& dir, const std::string& name, const std::string& bytes) {
  std::ofstream(dir.path / name, std::ios::binary) << bytes;
  return fromUtf8((dir.path / name).string());
}

// ---- Digests ----

TEST(FDMiscDigest, Md5OfKnownTexts) {
  struct Case {
    const char16_t* text;
    const char16_t* lower;
  };
  const Case cases[] = {
      {u"", u"d41d8cd98f00b204e9800998ecf8427e"},
      {u"abc", u"900150983cd24fb0d6963f7d28e17f72"},
      {u"message digest", u"f96b697d7cb7938d525a2f31aaf161d0"},
      {u"The quick brown fox jumps over the lazy dog", u"9e107d9d372bb6826bd81d3542a419d6"},
      {u"\u00e9", u"66ddcd97cfdeabb2f6fb8a999b4bc76f"},  // hashed as UTF-8 (C3 A9)
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TFDMisc::md5_LowerCase(c.text), c.lower);
    EXPECT_EQ(TFDMisc::md5_UpperCase(c.text), platform::toUpper(c.lower));
  }
}

TEST(FDMiscDigest, Md5OfFilesAndStreams) {
  TempFolder dir;
  EXPECT_EQ(TFDMisc::md5File(writeFile(dir, "abc", "abc")), u"900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(TFDMisc::md5File(writeFile(dir, "empty", "")), u"D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(TFDMisc::md5File(dir.folder() + u"/missing"), u"");
  EXPECT_EQ(TFDMisc::md5File(dir.folder()), u"");  // a folder is no file

  std::stringstream stream("xxabc");
  EXPECT_EQ(TFDMisc::md5Bytes(&stream, 2, std::ios::beg), u"900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(TFDMisc::md5Bytes(&stream, -3, std::ios::end), u"900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(TFDMisc::md5Bytes(&stream, 5, std::ios::beg), u"D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(TFDMisc::md5Bytes(nullptr, 0, std::ios::beg), u"");
}

TEST(FDMiscDigest, Crc32OfFiles) {
  TempFolder dir;
  const std::u16string nine = writeFile(dir, "nine", "123456789");
  EXPECT_EQ(TFDMisc::crc32_UpperCase(nine), u"CBF43926");
  EXPECT_EQ(TFDMisc::crc32_LowerCase(nine), u"cbf43926");
  EXPECT_EQ(TFDMisc::GetCRC32(nine), u"$CBF43926");
  EXPECT_EQ(TFDMisc::crc32_UpperCase(writeFile(dir, "empty", "")), u"00000000");
  // Several blocks, the last one short.
  EXPECT_EQ(TFDMisc::crc32_UpperCase(writeFile(dir, "long", std::string(1000, 'a'))), u"9A38DA03");
  EXPECT_THROW(TFDMisc::GetCRC32(dir.folder() + u"/missing"), EInOutError);
  EXPECT_THROW(TFDMisc::crc32_LowerCase(dir.folder()), EInOutError);
}

TEST(FDMiscDigest, Crc32RunsTheMessageLoopBetweenBlocks) {
  TempFolder dir;
  const std::u16string file = writeFile(dir, "blocks", std::string(1024, 'x'));
  testing::CountingLoop loop;
  TFDMisc::GetCRC32(file);
  EXPECT_GE(loop.runs, 4);  // one per block of 256 bytes
}

// ---- Identifiers ----

bool isHex32(const std::u16string& id) {
  if (id.size() != 32) return false;
  for (char16_t c : id) {
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
  }
  return true;
}

TEST(FDMiscIdentifiers, NeverRepeatEvenWhenTheClockStandsStill) {
  testing::FakeClock frozen;  // the same tick and the same moment for every call
  std::vector<std::vector<std::u16string>> perThread(4);
  std::vector<std::thread> threads;
  for (auto& ids : perThread) {
    threads.emplace_back([&ids] {
      for (int i = 0; i < 2000; ++i) ids.push_back(TFDMisc::get_UnicByMD5_UP(true, 2));
      for (int i = 0; i < 200; ++i) ids.push_back(TFDMisc::get_UnicByMD5(0));
    });
  }
  for (auto& t : threads) t.join();
  std::set<std::u16string> all;
  for (const auto& ids : perThread) {
    for (const auto& id : ids) {
      ASSERT_TRUE(isHex32(id)) << platform::toUtf8(id);
      all.insert(id);
    }
  }
  EXPECT_EQ(all.size(), 4u * 2200u);
  EXPECT_TRUE(frozen.sleeps().empty());  // neither form waits when told not to
}

TEST(FDMiscIdentifiers, WaitBelowTheGivenMaximum) {
  testing::FakeClock clock;
  for (int i = 0; i < 200; ++i) TFDMisc::get_UnicByMD5(5);
  for (int i = 0; i < 200; ++i) TFDMisc::get_UnicByMD5();
  const auto sleeps = clock.sleeps();
  ASSERT_FALSE(sleeps.empty());
  for (auto ms : sleeps) EXPECT_LT(ms, 100u);
  std::size_t belowFive = 0;
  for (std::size_t i = 0; i < sleeps.size(); ++i) belowFive += sleeps[i] < 5;
  EXPECT_GE(belowFive, 150u);  // the first 200 calls wait 1 to 4 ms, or not at all
}

// ---- CSV ----

TEST(FDMiscCsv, QuotingOneValue) {
  EXPECT_EQ(TFDMisc::csv_This(u"  abc "), u"\"abc \";");
  EXPECT_EQ(TFDMisc::csv_This(u""), u"\"\";");
  EXPECT_EQ(TFDMisc::csv_This(u"   "), u"\"   \";");
  // Quotes inside are doubled; the delimiter needs nothing more than the quotes around.
  EXPECT_EQ(TFDMisc::csv_This(u"a\"b"), u"\"a\"\"b\";");
  EXPECT_EQ(TFDMisc::csv_This(u" \"x\""), u"\"\"\"x\"\"\";");
  EXPECT_EQ(TFDMisc::csv_This(u"a;b"), u"\"a;b\";");
}

TEST(FDMiscCsv, FormatCheck) {
  struct Case {
    const char16_t* text;
    int result;
  };
  const Case cases[] = {
      {u"\"a\";", 0},    {u"\"a\"", 0},    {u"\"\"", 0},      {u"\";", 0},   {u"\"", -10529},
      {u"a\";", -10529}, {u"\"a", -10529}, {u"\"a;", -10529}, {u"", -10529},
  };
  for (const auto& c : cases) {
    const std::u16string text = c.text;
    EXPECT_EQ(TFDMisc::check_For_CSVStandart(text, static_cast<int>(text.size())), c.result) << platform::toUtf8(text);
  }
  EXPECT_EQ(TFDMisc::check_For_CSVStandart(u"\"a\";x", 4), 0);  // only the first len characters
  EXPECT_EQ(TFDMisc::check_For_CSVStandart(u"\"a\"", 9), -10529);
}

TEST(FDMiscCsv, RoundTrips) {
  const std::vector<Items> rows = {
      {u"a"},
      {u"1", u"two words", u""},
      {u"\u0160ibenik", u"12.50", u"x"},
      {u"", u""},
      // Values holding quotes and the delimiter come back whole.
      {u"96", u"Q\"x;y\t", u"z"},
      {u"\"", u";", u"\";\"", u"a\"\"b"},
      {u"end\"", u"\"start", u";\""},
  };
  for (const auto& row : rows) {
    std::u16string line;
    for (const auto& v : row) line += TFDMisc::csv_This(v);
    StringList list;
    ASSERT_EQ(TFDMisc::fill_CSV_ToList(u"  " + line + u"\r\n", &list), 0) << platform::toUtf8(line);
    EXPECT_EQ(list.items(), row) << platform::toUtf8(line);
  }
  StringList list;
  EXPECT_EQ(TFDMisc::fill_CSV_ToList(u"\"a\";\"b\"", &list), 0);  // the last ";" may be missing
  EXPECT_EQ(list.items(), (Items{u"a", u"b"}));
}

// Files written without doubled quotes stay readable: a value whose quote inside is not
// doubled is the text before the next ";", without its own quotes.
TEST(FDMiscCsv, LinesOfOlderFilesReadAsBefore) {
  struct Case {
    const char16_t* line;
    Items values;
  };
  const Case cases[] = {
      {u"\"a\"b\";\"c\";", {u"a\"b", u"c"}},
      {u"\"ab\"\";\"c\";", {u"ab\"", u"c"}},
      {u"\"x\";\"\"\";", {u"x", u"\""}},
      {u"\"1\";\"say \"hi\"\";\"2\"", {u"1", u"say \"hi\"", u"2"}},
  };
  for (const Case& c : cases) {
    StringList list;
    ASSERT_EQ(TFDMisc::fill_CSV_ToList(c.line, &list), 0) << platform::toUtf8(c.line);
    EXPECT_EQ(list.items(), c.values) << platform::toUtf8(c.line);
  }
}

TEST(FDMiscCsv, RejectedLinesLeaveTheListEmpty) {
  StringList list{u"old"};
  EXPECT_EQ(TFDMisc::fill_CSV_ToList(u"a\";\"b\";", &list), -10529);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(TFDMisc::fill_CSV_ToList(u"\"a\";", nullptr), -1);

  list.Add(u"old");
  EXPECT_EQ(TFDMisc::fill_CSV_ToList(u"\"Name\";\"Price\";", true, u"Name", u"Nom", &list), -10530);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(TFDMisc::fill_CSV_ToList(u"\"Nom\";", true, u"Name", u"Nom", &list), -10530);
  EXPECT_EQ(TFDMisc::fill_CSV_ToList(u"\"name\";", true, u"Name", u"Nom", &list), 0);  // exact match only
  EXPECT_EQ(list.items(), (Items{u"name"}));
  EXPECT_EQ(TFDMisc::fill_CSV_ToList(u"\"Name\";", false, u"Name", u"Nom", &list), 0);
}

TEST(FDMiscCsv, OneValueAtATime) {
  std::u16string source = u"\"a\";\"b\";";
  EXPECT_EQ(TFDMisc::get_CSV_Value(source, false), u"a");
  EXPECT_EQ(source, u"\"a\";\"b\";");
  EXPECT_EQ(TFDMisc::get_CSV_Value(source, true), u"a");
  EXPECT_EQ(source, u"\"b\";");
  source = TFDMisc::csv_This(u"x;\"y") + TFDMisc::csv_This(u"z");
  EXPECT_EQ(TFDMisc::get_CSV_Value(source, true), u"x;\"y");
  EXPECT_EQ(source, u"\"z\";");
}

}  // namespace
}  // namespace varnik::common
