// The tracking log file: its entry formats, the row limit (the append that passes it leaves
// one line less than the limit), the code page of the file, a missing folder, a file that
// cannot be written, and two threads appending to one file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "support/bus_rig.hpp"
#include "device/description/low_level.hpp"
#include "platform/text.hpp"
#include "server/fbh21_tracking_log.hpp"

namespace varnik::server {
namespace {

namespace fs = std::filesystem;

// Binary mode and the split at LF alone leave the CR at the end of each line, where it is checked
// and then removed. A blank line of the log arrives as a lone CR and is returned as an empty
// string, so it still counts as a row; a bare LF fails the check.
std::vector<std::string> fileLines(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    EXPECT_FALSE(line.empty() || line.back() != '\r') << "every line ends with CR LF";
    if (!line.empty()) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// GoogleTest builds a new fixture object for each test, and the row counts below rely on the
// folder starting without a log.
class TrackingLogTest : public ::testing::Test {
 protected:
  TrackingTarget target(std::int32_t rowLimit = 100) {
    TrackingTarget t;
    t.engaged = true;
    // The folder carries its closing slash, the form in which the settings member keeps it, and
    // together with the name it must give the same path as file().
    t.folder = platform::fromUtf8(dir.path.string() + "/");
    t.fileName = u"varnik_Log.txt";
    t.rowLimit = rowLimit;
    return t;
  }
  fs::path file() const { return dir.path / "varnik_Log.txt"; }
  testing::TempDir dir;
};

TEST_F(TrackingLogTest, EntryFormats) {
  // The last three texts are joined with nothing between them: "01 30 " brings its own blank, the
  // empty one adds nothing, and "05 03" follows.
  EXPECT_EQ(trafficEntry(true, u"31.12.2026 10:00:00", u"1", u"74", u"01 30 ", u"", u"05 03"),
            u"[Request];[31.12.2026 10:00:00];[1];[Command = 74]\t01 30 05 03");
  EXPECT_EQ(trafficEntry(false, u"d", u"2", u"90", u"h", u"x", u"f"), u"[Answer ];[d];[2];[Command = 90]\thxf");
  EXPECT_EQ(errorEntry(-33022, u"Not connected"), u"[Error Code = -33022]\tNot connected");

  device::TLowLevel ll;
  ll.set_ProtocolType(device::TPacketFormat::protocol_Type2);
  ll.set_sBytesChecking(0, 5, device::TErrorChecking::ccEndUser, true);
  ll.set_sBytesDescription(0, 5, 1, u"General error");
  ll.set_sBytesChecking(4, 0, device::TErrorChecking::ccEndUser, true);
  ll.set_sBytesDescription(4, 0, 1, u"FM not accessible");
  ll.set_sBytesChecking(2, 0, device::TErrorChecking::ccEndUser, false);
  // Without a set bit the result is empty, not the two heading lines alone.
  EXPECT_EQ(statusEntry(ll), u"") << "no bit set";
  ll.set_sBytesState(0, 5, true);
  ll.set_sBytesState(4, 0, true);
  ll.set_sBytesState(2, 0, true);  // set, but no error for the end user
  // A bit is listed only when it is both set and checked for the end user, so [0,5] and [4,0]
  // appear, lower byte first, and [2,0] does not.
  EXPECT_EQ(statusEntry(ll),
            u"[Status bytes]:\r\nEnglish:\r\nGeneral error[0,5]: True\r\nFM not accessible[4,0]: True\r\n");
}

TEST_F(TrackingLogTest, RowLimitKeepsOneLineLessThanTheLimitOncePassed) {
  const TrackingTarget t = target(100);
  // Row 100 reaches the limit without passing it, so nothing is cut yet.
  for (int i = 1; i <= 100; ++i) ASSERT_TRUE(log_Tracking(t, u"row " + platform::intToStr(i)));
  EXPECT_EQ(fileLines(file()).size(), 100u);
  // With row 101 the file would hold 101 lines; cutting to 100 - 1 = 99 drops rows 1 and 2, which
  // makes row 3 the first.
  ASSERT_TRUE(log_Tracking(t, u"row 101"));
  const auto lines = fileLines(file());
  ASSERT_EQ(lines.size(), 99u);
  EXPECT_EQ(lines.front(), "row 3");
  EXPECT_EQ(lines.back(), "row 101");
}

TEST_F(TrackingLogTest, MultiLineEntryCountsItsLinesAndTheFileKeepsItsCodePage) {
  const TrackingTarget t = target(100);
  ASSERT_TRUE(log_Tracking(t, u"čćž"));
  // This entry already ends with CR LF and the log adds its own, which gives the blank line after
  // the bit line.
  ASSERT_TRUE(log_Tracking(t, u"[Status bytes]:\r\nEnglish:\r\nX[0,5]: True\r\n"));
  ASSERT_TRUE(log_Tracking(t, u"48,1\n49,2"));
  std::ifstream in(file(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  // The three letters are one byte each in code page 1250, and the lone LF inside the script text
  // became CR LF.
  EXPECT_EQ(s.str(), "\xE8\xE6\x9E\r\n[Status bytes]:\r\nEnglish:\r\nX[0,5]: True\r\n\r\n48,1\r\n49,2\r\n");
  // One line of letters, four for the status entry with its blank line, and two for the script
  // make 7.
  EXPECT_EQ(fileLines(file()).size(), 7u);
}

TEST_F(TrackingLogTest, NothingWithoutTrackingOrFolderAndAWriteFailureIsNoException) {
  TrackingTarget t = target();
  t.engaged = false;
  EXPECT_FALSE(log_Tracking(t, u"a"));
  t = target();
  t.folder = platform::fromUtf8((dir.path / "missing").string() + "/");
  EXPECT_FALSE(log_Tracking(t, u"a"));
  EXPECT_FALSE(fs::exists(dir.path / "missing")) << "the folder is never created";

  // A folder where the file should be: the rewrite cannot replace it.
  t = target();
  fs::create_directory(file());
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(log_Tracking(t, u"a"));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot be written"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(file()));
  // The one entry left is the folder that stands in the log's place; a leftover temporary file
  // would make it 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1) << "no temporary file left";
}

// A name of any length (one that a settings file still holds, say) gives a short report.
TEST_F(TrackingLogTest, AFailureWithALongNameIsReportedShort) {
  TrackingTarget t = target();
  // Far beyond the 255 bytes Linux file systems usually allow for a name, so the write fails and
  // the message has to shorten the name.
  t.fileName = std::u16string(100000, u'n') + u".txt";
  std::string failure;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(log_Tracking(t, u"a", &failure));
  const std::string reported = ::testing::internal::GetCapturedStderr();
  EXPECT_LT(reported.size(), 1000u);
  EXPECT_LT(failure.size(), 1000u);
  EXPECT_NE(failure.find("..."), std::string::npos) << failure;
}

// The log takes a file only when none is there, it is empty or every line is one of its
// own entries.
TEST_F(TrackingLogTest, OnlyAnEmptyFileOrOneOfItsOwnIsAdoptable) {
  const std::string own =
      "[Request];[31.12.2026 10:00:00];[1];[Command = 48]\t01\r\n[Answer ];[31.12.2026 10:00:01];[1];[Command = "
      "48]\t\r\n"
      "[Error Code = -111031]\tSyntax error\r\n[Status bytes]:\r\nEnglish:\r\nGeneral error[0,5]: True\r\n\r\n";
  struct Case {
    const char* name;
    std::optional<std::string> content;  // none: no file
    bool adoptable;
  };
  for (const Case& c :
       {Case{"missing", std::nullopt, true}, Case{"empty", "", true}, Case{"own", own, true},
        Case{"a user's text", "line 1\r\nline 2\r\n", false}, Case{"one foreign line", own + "hello\r\n", false},
        Case{"an error line without its tab", "[Error Code = 5] x\r\n", false},
        Case{"a bit line without its bit", "General error: True\r\n", false}}) {
    SCOPED_TRACE(c.name);
    // Clears the file of the case before, so that "missing" really finds none; removing an absent
    // file is no error.
    fs::remove(file());
    // An empty string still creates a file, which keeps "empty" apart from "missing". The
    // temporary stream closes at the end of this statement, so the content is on hand for the
    // check.
    if (c.content) std::ofstream(file(), std::ios::binary) << *c.content;
    EXPECT_EQ(trackingFileAdoptable(file().string(), 1250), c.adoptable);
  }
  // Every entry the log writes leaves its file adoptable.
  fs::remove(file());
  const TrackingTarget t = target();
  // The time is just "d" here, so adoption must not depend on a well-formed date.
  ASSERT_TRUE(log_Tracking(t, trafficEntry(true, u"d", u"1", u"48", u"01", u"", u"05")));
  ASSERT_TRUE(log_Tracking(t, errorEntry(-1, u"General error")));
  // The closing CR LF leaves a blank line in the file, which the check has to accept as the log's
  // own.
  ASSERT_TRUE(log_Tracking(t, u"[Status bytes]:\r\nEnglish:\r\nCover is open[0,6]: True\r\n"));
  EXPECT_TRUE(trackingFileAdoptable(file().string(), 1250));
  fs::remove(file());
  fs::create_directory(file());
  EXPECT_FALSE(trackingFileAdoptable(file().string(), 1250)) << "a folder of that name";
}

TEST_F(TrackingLogTest, TwoThreadsLoseNoLine) {
  // The limit lies far above the 100 rows written, so a missing row can only be a lost append, not
  // a cut.
  const TrackingTarget t = target(5000);
  auto writer = [&](char16_t tag) {
    for (int i = 0; i < 50; ++i) log_Tracking(t, std::u16string(1, tag) + platform::intToStr(i));
  };
  std::thread a(writer, u'a'), b(writer, u'b');
  // Both threads use t and writer by reference, so they must end before the file is read and the
  // test returns.
  a.join();
  b.join();
  // Only the total is checked, 2 x 50, since the order in which the two threads' rows mix is not
  // fixed.
  EXPECT_EQ(fileLines(file()).size(), 100u);
}

}  // namespace
}  // namespace varnik::server
