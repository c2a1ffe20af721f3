// The field splitter, the version reader and the log writers.
#include "legacy/drivers/helpers.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <filesystem>
#include <functional>
#include <future>
#include <regex>
#include <thread>

#include "common/errors/log_settings.hpp"
#include "common/utility/fd_misc.hpp"
#include "legacy_rig.hpp"
#include "platform/file_lock.hpp"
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

// The start of a line that a log writer of another run left: its date and time.
constexpr std::string_view kStamp = "[01.02.2027 10:11:12]: ";

TEST(Logs, TheCappedLogKeepsLimitMinusOneLinesInCodePage1251) {
  TempFolder dir;
  {
    std::string lines;
    for (int i = 0; i < 2000; ++i) lines += std::string(kStamp) + "line " + std::to_string(i) + "\r\n";
    std::ofstream(dir.path() + "c.txt", std::ios::binary) << lines;
  }
  ASSERT_TRUE(writeCappedLog(2000, dir.wide(), u"c.txt", u"Привет"));
  auto lines = dir.lines("c.txt");
  ASSERT_EQ(lines.size(), 1999u);
  EXPECT_EQ(lines.front(), std::string(kStamp) + "line 2");
  EXPECT_EQ(lines.back(), "\xCF\xF0\xE8\xE2\xE5\xF2");  // the bytes of code page 1251
  // Over the limit again: two lines go, the new ones stay at the end.
  ASSERT_TRUE(writeCappedLog(2000, dir.wide(), u"c.txt", u"a\r\nb"));
  lines = dir.lines("c.txt");
  ASSERT_EQ(lines.size(), 1999u);
  EXPECT_EQ(lines.front(), std::string(kStamp) + "line 4");
  EXPECT_EQ(lines[1996], "\xCF\xF0\xE8\xE2\xE5\xF2");
  EXPECT_EQ(lines[1997], "a");
  EXPECT_EQ(lines[1998], "b");
  // Below the limit nothing goes.
  ASSERT_TRUE(writeCappedLog(3, dir.wide(), u"small.txt", u"one"));
  ASSERT_TRUE(writeCappedLog(3, dir.wide(), u"small.txt", u"two"));
  EXPECT_EQ(dir.read("small.txt"), "one\r\ntwo\r\n");
}

TEST(Logs, TheCappedLogAppendsUntilTheLimitAndReadsAFileChangedElsewhereAgain) {
  TempFolder dir;
  const std::string path = dir.path() + "c.txt";
  const auto inode = [&] {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  ASSERT_TRUE(writeCappedLog(4, dir.wide(), u"c.txt", u"1"));
  const auto first = inode();
  ASSERT_TRUE(writeCappedLog(4, dir.wide(), u"c.txt", u"2\r\n3"));
  ASSERT_TRUE(writeCappedLog(4, dir.wide(), u"c.txt", u"4"));
  EXPECT_EQ(dir.read("c.txt"), "1\r\n2\r\n3\r\n4\r\n");
  EXPECT_EQ(inode(), first) << "lines within the limit are appended to the same file";
  ASSERT_TRUE(writeCappedLog(4, dir.wide(), u"c.txt", u"5"));
  EXPECT_EQ(dir.read("c.txt"), "3\r\n4\r\n5\r\n");
  EXPECT_NE(inode(), first) << "the file that loses lines is replaced whole";
  // Lines another writer of the log added count; a last line left without its end gets it.
  const std::string s(kStamp);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << s + "x\r\n" + s + "y";
  ASSERT_TRUE(writeCappedLog(4, dir.wide(), u"c.txt", u"6"));
  EXPECT_EQ(dir.read("c.txt"), s + "x\r\n" + s + "y\r\n6\r\n");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << s + "z";
  ASSERT_TRUE(writeCappedLog(4, dir.wide(), u"c.txt", u"7"));
  EXPECT_EQ(dir.read("c.txt"), s + "z\r\n7\r\n");
  // Other line ends count as line ends; a file that loses lines is saved with CR LF.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << s + "a\n" + s + "b\r" + s + "c\r\n";
  ASSERT_TRUE(writeCappedLog(4, dir.wide(), u"c.txt", u"8"));
  EXPECT_EQ(dir.read("c.txt"), s + "a\n" + s + "b\r" + s + "c\r\n8\r\n");
  ASSERT_TRUE(writeCappedLog(4, dir.wide(), u"c.txt", u"9"));
  EXPECT_EQ(dir.read("c.txt"), s + "c\r\n8\r\n9\r\n");
  // More lines at once than the limit: only the last limit - 1 stay.
  ASSERT_TRUE(writeCappedLog(4, dir.wide(), u"c.txt", u"A\r\nB\r\nC\r\nD\r\nE"));
  EXPECT_EQ(dir.read("c.txt"), "C\r\nD\r\nE\r\n");
  ASSERT_TRUE(writeCappedLog(0, dir.wide(), u"c.txt", u"F"));
  EXPECT_EQ(dir.read("c.txt"), "");
  // Long lines over many pages of the file: the same lines as line by line.
  std::string expected;
  for (int i = 0; i < 3; ++i) {
    const std::string line(3000 + i, char('a' + i));
    ASSERT_TRUE(writeCappedLog(10, dir.wide(), u"long.txt", platform::fromAscii(line)));
    expected += line + "\r\n";
  }
  EXPECT_EQ(dir.read("long.txt"), expected);
}

// A child process writes capped lines until it is killed, at another moment each round:
// the file is always a whole file of whole lines, in order, within the limit.
TEST(Logs, AKillDuringCappedWritesLeavesTheOldOrTheNewFileWhole) {
  TempFolder dir;
  const std::string path = dir.path() + "k.txt";
  constexpr int kLimit = 40, kRounds = 12;
  // Each run of the writer is a process of its own, which takes the file the run before left.
  const auto entry = [](int round, int i) {
    return std::string(kStamp) + "r" + std::to_string(round) + " " + std::to_string(i) + " " +
           std::string(60 + (i * 37) % 200, char('a' + i % 26));
  };
  const auto size = [&]() -> long {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
  };
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const long before = size();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0; i < 100000; ++i)
        writeCappedLog(kLimit, dir.wide(), u"k.txt", platform::fromAscii(entry(round, i)));
      ::_exit(0);
    }
    // Once the child writes, the kill comes after a pause that differs from round to round.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (size() == before && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    std::this_thread::sleep_for(std::chrono::microseconds(137 * (round % 7) + 10 * round));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    const std::string all = dir.read("k.txt");
    ASSERT_FALSE(all.empty());
    ASSERT_TRUE(all.ends_with("\r\n")) << "the last line is cut";
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(all.substr(start, end - start));
    ASSERT_LE(lines.size(), std::size_t(kLimit));
    int lastRound = -1, lastIndex = -1;
    for (const std::string& line : lines) {
      int r = -1, i = -1;
      ASSERT_EQ(std::sscanf(line.c_str() + kStamp.size(), "r%d %d ", &r, &i), 2) << line;
      ASSERT_EQ(line, entry(r, i));
      // Each line follows the one before it in its round, or starts a later round.
      if (lastRound >= 0) {
        EXPECT_TRUE((r == lastRound && i == lastIndex + 1) || (r > lastRound && i == 0)) << line;
      }
      lastRound = r;
      lastIndex = i;
    }
  }
}

// Every log writer takes the file's lock of platform::lockFile, which the other writers of
// the process take too (also under another spelling of the path).
TEST(Logs, EveryLogWriterWaitsForTheFilesLock) {
  TempFolder dir;
  struct Case {
    const char* name;
    std::string file;
    std::function<bool()> write;
  };
  const Case cases[] = {
      {"capped", "c.txt", [&] { return writeCappedLog(10, dir.wide(), u"c.txt", u"x"); }},
      {"debug", "d.txt", [&] { return writeDebugLog(dir.wide(), u"d.txt", u"x"); }},
      {"error", platform::toUtf8(errorLogPath(u"")), [&] { return writeErrorLog(dir.wide(), u"x"); }},
      {"utility", "t.txt",
       [&] {
         common::TFDMisc::log_TextToFolder(dir.wide(), u"t.txt", u"x");
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto lock = platform::lockFile(dir.path() + "./" + c.file);
    auto written = std::async(std::launch::async, c.write);
    EXPECT_EQ(written.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_EQ(dir.read(c.file), "");
    lock.unlock();
    EXPECT_TRUE(written.get());
    EXPECT_NE(dir.read(c.file), "");
  }
}

TEST(Logs, WritersNeverThrowMakeTheirFolderAndAppendTheirLines) {
  TempFolder dir;
  // A missing folder is made.
  const std::u16string missing = dir.wide() + u"no/such/folder/";
  EXPECT_TRUE(writeCappedLog(10, missing, u"c.txt", u"x"));
  EXPECT_TRUE(writeDebugLog(missing, u"d.txt", u"y"));
  EXPECT_TRUE(writeErrorLog(missing, u"z"));
  EXPECT_EQ(dir.read("no/such/folder/c.txt"), "x\r\n");
  EXPECT_EQ(dir.read("no/such/folder/d.txt"), "y\r\n");
  EXPECT_TRUE(dir.read("no/such/folder/" + platform::toUtf8(errorLogPath(u""))).ends_with(":z\r\n"));
  // A folder that cannot be made loses the line, and only the line.
  std::ofstream(dir.path() + "file") << "x";
  const std::u16string blocked = dir.wide() + u"file/sub/";
  EXPECT_FALSE(writeCappedLog(10, blocked, u"c.txt", u"x"));
  EXPECT_FALSE(writeDebugLog(blocked, u"d.txt", u"x"));
  EXPECT_FALSE(writeErrorLog(blocked, u"x"));

  ASSERT_TRUE(writeDebugLog(dir.wide(), u"d.txt", u"one"));
  ASSERT_TRUE(writeDebugLog(dir.wide(), u"d.txt", u"two"));
  EXPECT_EQ(dir.read("d.txt"), "one\r\ntwo\r\n");

  ASSERT_TRUE(writeErrorLog(dir.wide(), u"TKT630_BOSNA_01.CMD_33_0_0: boom"));
  const std::string path = platform::toUtf8(errorLogPath(dir.wide()));
  EXPECT_TRUE(path.ends_with("_LOG.txt")) << path;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::getline(in, line);
  EXPECT_TRUE(
      std::regex_match(line, std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d:TKT630_BOSNA_01\.CMD_33_0_0: boom\r)")))
      << line;

  // The folder the drivers' error log goes to by default is the project's log folder.
  EXPECT_EQ(unitLogFolder(), common::projectLogFolder());
  setUnitLogFolder(dir.wide());
  EXPECT_EQ(unitLogFolder(), dir.wide());
}

// Each writer takes only a file of its own: through a link, or into a file of other lines,
// it writes nothing and says so.
TEST(Logs, EveryLogWriterRefusesLinksAndForeignFiles) {
  namespace fs = std::filesystem;
  TempFolder dir;
  const std::string other = dir.path() + "other.txt", errorLog = platform::toUtf8(errorLogPath(u""));
  struct Writer {
    const char* name;
    std::string file;
    std::function<bool()> write;
  };
  const Writer writers[] = {
      {"capped", "c.txt", [&] { return writeCappedLog(2000, dir.wide(), u"c.txt", u"x"); }},
      {"debug", "d.txt", [&] { return writeDebugLog(dir.wide(), u"d.txt", u"x"); }},
      {"error", errorLog, [&] { return writeErrorLog(dir.wide(), u"x"); }},
  };
  const std::string foreign = "first line\r\n" + std::string(kStamp) + "a line like the log's\r\n";
  for (const Writer& w : writers) {
    const std::string path = dir.path() + w.file;
    for (int place = 0; place < 3; ++place) {
      SCOPED_TRACE(std::string(w.name) + (place == 0   ? ": a link to a file"
                                          : place == 1 ? ": a link to nothing"
                                                       : ": a foreign file"));
      fs::remove(path);
      fs::remove(other);
      if (place == 0) std::ofstream(other, std::ios::binary) << foreign;
      if (place < 2)
        fs::create_symlink(other, path);
      else
        std::ofstream(path, std::ios::binary) << foreign;
      EXPECT_FALSE(w.write());
      EXPECT_EQ(fs::is_symlink(fs::symlink_status(path)), place < 2);
      EXPECT_EQ(fs::exists(other), place == 0);
      EXPECT_EQ(dir.read(place < 2 ? "other.txt" : w.file), place == 1 ? "" : foreign);
    }
    // A folder of that name is no log either.
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_FALSE(w.write()) << w.name;
    fs::remove(path);
  }
}

TEST(Logs, ObjectsOnSeveralThreadsLoseNoLineOfASharedLog) {
  TempFolder dir;
  constexpr int kThreads = 4, kLines = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i)
        writeCappedLog(2000, dir.wide(), u"shared.txt", platform::intToStr(t * 1000 + i));
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(dir.lines("shared.txt").size(), std::size_t(kThreads * kLines));
}

}  // namespace
}  // namespace varnik::legacy::testing
