/*
 * Checks the splitting of command lines, then starts real programs to see how Process passes
 * arguments, reports failures, ends a child and reaps one it let go. The process tests share a
 * fixture with a temporary folder, which serves as the child's working folder or as a place for
 * paths that cannot be run.
 */
#include "platform/process.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace varnik::platform {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

TEST(CommandLine, SplitsAsWindowsProgramsReadIt) {
  struct Case {
    const char* line;
    Args args;
  };
  // Backslashes are special only before a quote: c\d keeps its one, while in a\\\"b the first two
  // make one backslash and the third makes the quote literal. Within quotes a doubled quote gives
  // one quote, and an open quote runs to the end of the line.
  const Case cases[] = {
      {"", {}},
      {"  a  b\tc ", {"a", "b", "c"}},
      {R"("two words" x)", {"two words", "x"}},
      {R"(say" it "loud)", {"say it loud"}},
      {R"("" x)", {"", "x"}},
      {R"("a ""quoted"" word")", {R"(a "quoted" word)"}},
      {R"(\"a\")", {R"("a")"}},
      {R"(a\\b c\d)", {R"(a\\b)", R"(c\d)"}},
      {R"("a\\" b)", {R"(a\)", "b"}},
      {R"(a\\\"b)", {R"(a\"b)"}},
      {R"("unterminated here)", {"unterminated here"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.args) << c.line;
}

class ProcessTest : public ::testing::Test {
 protected:
  ProcessTest() {
    std::string tmpl = (fs::temp_directory_path() / "varnik-process-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
  }
  ~ProcessTest() override { fs::remove_all(dir); }

  std::string read(const std::string& name) {
    std::ifstream in(dir / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir;
};

// The child writes each argument it got in brackets, one a line, into args.txt of its folder.
const Args kEcho = {"-c", "for a; do printf '[%s]\\n' \"$a\"; done > args.txt", "sh"};

TEST_F(ProcessTest, ArgumentsReachTheChildUnchangedInItsFolder) {
  Process p;
  // The shell takes the closing sh of kEcho as $0, so what is appended here becomes $1 onwards,
  // which the loop prints.
  Args args = kEcho;
  for (const char* a : {"with blanks  and \"quotes\"", "it's $HOME; `x` | y", "", "\\\"\\"}) args.push_back(a);
  ASSERT_EQ(p.start("sh", args, dir.string()), 0);
  ASSERT_TRUE(p.wait(10000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_EQ(read("args.txt"), "[with blanks  and \"quotes\"]\n[it's $HOME; `x` | y]\n[]\n[\\\"\\]\n");
}

TEST_F(ProcessTest, StartedAndEndedThroughItsPidfd) {
  Process p;
  ASSERT_EQ(p.start("/bin/sleep", {"30"}, ""), 0);
  EXPECT_GT(p.pid(), 0);
  // The group's number equals the child's pid, so the child leads a group apart from the test's.
  EXPECT_EQ(::getpgid(p.pid()), p.pid());  // a process group of its own
  EXPECT_FALSE(p.wait(20));
  EXPECT_TRUE(p.terminate());
  EXPECT_TRUE(p.ended());
  // An end by signal is reported as shells do it, 128 plus the signal's number: 128 + 9 = 137 for
  // SIGKILL.
  EXPECT_EQ(p.exitCode(), 128 + SIGKILL);
  EXPECT_FALSE(p.started());
  EXPECT_FALSE(p.terminate());  // nothing left to end

  Process quick;
  ASSERT_EQ(quick.start("true", {}, ""), 0);
  // A negative time waits without a limit.
  ASSERT_TRUE(quick.wait(-1));
  EXPECT_FALSE(quick.terminate());  // already ended: it cannot be ended again
}

TEST_F(ProcessTest, FailuresToStartAreReported) {
  Process p;
  EXPECT_EQ(p.start("no-such-program-varnik", {}, ""), ENOENT);
  EXPECT_EQ(p.start((dir / "missing").string(), {}, ""), ENOENT);
  // A missing working folder gives the same ENOENT as a missing program, so the number alone does
  // not tell them apart.
  EXPECT_EQ(p.start("true", {}, (dir / "no-folder").string()), ENOENT);
  std::ofstream(dir / "script") << "#!/bin/sh\n";
  EXPECT_EQ(p.start((dir / "script").string(), {}, ""), EACCES);  // not executable
  EXPECT_EQ(p.start("", {}, ""), ENOENT);
  EXPECT_FALSE(p.started());
}

TEST_F(ProcessTest, AChildLeftRunningIsReapedOnceItEnds) {
  pid_t pid = -1;
  {
    // Leaving the block destroys p while its child still sleeps; the child is neither waited for
    // nor reaped there.
    Process p;
    ASSERT_EQ(p.start("sh", {"-c", "sleep 0.1"}, ""), 0);
    pid = p.pid();
  }
  // Every later start or release sweeps the children left behind.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // A zombie keeps its entry in /proc until it is reaped, so only the entry's disappearance proves
  // the reaping. The deadline turns a missed one into a failure where the loop would otherwise go
  // on.
  while (fs::exists("/proc/" + std::to_string(pid)) && std::chrono::steady_clock::now() < deadline) {
    Process other;
    ASSERT_EQ(other.start("true", {}, ""), 0);
    other.wait(-1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid)));  // no zombie stays behind
}

}  // namespace
}  // namespace varnik::platform
