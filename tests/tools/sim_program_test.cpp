// The varnik_sim program itself: its command line, how long it runs, and the faults it takes
// from its command line and from a file, over its real pseudo-terminal and TCP port.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "simulator/codec.hpp"
#include "tools/raw_client.hpp"
#include "tools/sim_program.hpp"

namespace varnik::sim {
namespace {

using namespace std::chrono_literals;
using testing::RawClient;
using testing::SimProgram;

const std::string kNak(1, '\x15');
const std::string kStatus(8, '\x80');

// The README's line.
const std::vector<std::string> kReadmeArgs{"--tcp", "0", "--pty", "--format", "type2", "--device", "KT-810X"};

// A Type2 exchange: whether a request of `cmd` with `seq` gets `want` back (read up to its
// size; nothing wanted: nothing comes within a short while).
::testing::AssertionResult answers(RawClient& c, std::uint8_t seq, std::uint16_t cmd, const std::string& want) {
  if (!c.send(codec::build_request(Format::Type2, seq, cmd, ""))) return ::testing::AssertionFailure() << "send failed";
  const std::string got = want.empty() ? c.read(1, 300ms) : c.read(want.size());
  if (got == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "command " << cmd << " got " << ::testing::PrintToString(got) << ", not "
                                       << ::testing::PrintToString(want);
}
std::string answer(std::uint8_t seq, std::uint16_t cmd, const std::string& data, const std::string& status = kStatus) {
  return codec::build_answer(Format::Type2, seq, cmd, data, status);
}

struct CommandLine {
  std::vector<std::string> args;
  int exit_status;
  std::string out, err;  // texts the output and the errors hold ("": none at all)
};

void PrintTo(const CommandLine& c, std::ostream* os) {
  *os << "varnik_sim";
  for (const auto& a : c.args) *os << ' ' << a;
}

class SimCommandLine : public ::testing::TestWithParam<CommandLine> {};

TEST_P(SimCommandLine, HelpsOrSaysWhatIsWrong) {
  const CommandLine& c = GetParam();
  SimProgram p(c.args);
  ASSERT_EQ(p.wait_exit(5000ms), c.exit_status);
  const std::string out = p.all_output(), err = p.all_errors();
  if (c.out.empty())
    EXPECT_EQ(out, "");
  else
    EXPECT_NE(out.find(c.out), std::string::npos) << out;
  if (c.err.empty())
    EXPECT_EQ(err, "");
  else
    EXPECT_NE(err.find(c.err), std::string::npos) << err;
  if (c.exit_status == 2) {
    EXPECT_NE(err.find("usage: varnik_sim"), std::string::npos) << err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimCommandLine,
    ::testing::Values(
        CommandLine{{"--help"}, 0, "--fault RULE", ""}, CommandLine{{"-h"}, 0, "error=CODE", ""},
        CommandLine{{"--bogus"}, 2, "", "unknown argument '--bogus'"},
        CommandLine{{"--tcp"}, 2, "", "option --tcp needs a value"},
        CommandLine{{"--tcp", "70000"}, 2, "", "a port is 0..65535"},
        CommandLine{{}, 2, "", "give --tcp PORT, --pty or both"},
        CommandLine{{"--tcp", "0", "--fault", "cmd=74,bogus"}, 2, "", "fault rule item 'bogus': unknown item"},
        CommandLine{{"--tcp", "0", "--fault", "cmd=74,nak,silence"}, 2, "", "only one of nak, silence"},
        CommandLine{{"--tcp", "0", "--fault", "cmd=70000,nak"}, 2, "", "'cmd=70000': out of range 0..65535"},
        CommandLine{{"--tcp", "0", "--fault", "delay=soon"}, 2, "", "'delay=soon': not a number"},
        CommandLine{{"--tcp", "0", "--fault", "cmd=74"}, 2, "", "says nothing happens"},
        CommandLine{{"--tcp", "0", "--format", "type2", "--fault", "nak,error=3"}, 2, "", "not with nak"},
        CommandLine{{"--tcp", "0", "--fault", "cmd=74,error=-1"}, 2, "", "error= needs --format type2"},
        CommandLine{{"--tcp", "0", "--faults", "/nonexistent/faults"}, 2, "", "cannot read fault file"}));

// Started from a script, its standard input is /dev/null or a pipe that has ended: it serves
// until it is signalled, and then ends cleanly.
struct ScriptRun {
  SimProgram::Input input;
  int signal;
};

void PrintTo(const ScriptRun& r, std::ostream* os) {
  *os << (r.input == SimProgram::Input::DevNull ? "/dev/null" : "ended pipe") << ", signal " << r.signal;
}

class SimFromAScript : public ::testing::TestWithParam<ScriptRun> {};

TEST_P(SimFromAScript, ServesUntilSignalled) {
  SimProgram p(kReadmeArgs, GetParam().input);
  const std::uint16_t port = p.tcp_port();
  const std::string path = p.pty_path();
  ASSERT_NE(port, 0);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(p.wait_exit(300ms), std::nullopt) << "ended on its own";
  RawClient tcp = RawClient::tcp(port);
  const std::string info = answer(0x20, 90, "0\tKT-810X\t1.00\t01.12.2026\t10:30\tABCD\tSW1\tSN000123\tFM000456");
  EXPECT_TRUE(answers(tcp, 0x20, 90, info));
  RawClient term = RawClient::pty(path);
  EXPECT_TRUE(answers(term, 0x21, 74, answer(0x21, 74, "0")));
  p.signal(GetParam().signal);
  EXPECT_EQ(p.wait_exit(5000ms), 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, SimFromAScript,
                         ::testing::Values(ScriptRun{SimProgram::Input::DevNull, SIGTERM},
                                           ScriptRun{SimProgram::Input::EndedPipe, SIGINT}));

// On a terminal, what is typed is passed by, and the end of input (Ctrl-D) ends it.
TEST(SimProgram, OnATerminalEndsAtTheEndOfInput) {
  SimProgram p(kReadmeArgs, SimProgram::Input::Terminal);
  const std::uint16_t port = p.tcp_port();
  ASSERT_NE(port, 0);
  ASSERT_FALSE(p.pty_path().empty());
  ASSERT_TRUE(p.type("hello\n"));
  EXPECT_EQ(p.wait_exit(300ms), std::nullopt);
  RawClient tcp = RawClient::tcp(port);
  EXPECT_TRUE(answers(tcp, 0x20, 74, answer(0x20, 74, "0")));
  ASSERT_TRUE(p.type("\x04"));
  EXPECT_EQ(p.wait_exit(5000ms), 0);
}

TEST(SimProgram, FailsAsItsCommandLineSays) {
  SimProgram p({"--tcp", "0", "--pty", "--format", "type2",                        //
                "--fault", "cmd=999,error=-111", "--fault", "cmd=48,nak",          //
                "--fault", "cmd=49,silence", "--fault", "cmd=50,status=80C0",      //
                "--fault", "cmd=51,delay=300", "--fault", "cmd=0x34,nak,times=1",  //
                "--fault", "cmd=53,syn=2,foreign=1"});
  const std::uint16_t port = p.tcp_port();
  const std::string path = p.pty_path();
  ASSERT_NE(port, 0);
  RawClient c = RawClient::tcp(port);
  std::uint8_t seq = 0x20;
  const auto next = [&] { return seq++; };

  std::uint8_t s = next();  // other commands answer as they always did
  EXPECT_TRUE(answers(c, s, 74, answer(s, 74, "0")));
  s = next();
  EXPECT_TRUE(answers(c, s, 999, answer(s, 999, "-111")));
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(answers(c, next(), 48, kNak)) << "every time";
  EXPECT_TRUE(answers(c, next(), 49, ""));
  s = next();
  EXPECT_TRUE(answers(c, s, 50, answer(s, 50, "0", "\x80\xC0\x80\x80\x80\x80\x80\x80")));
  s = next();
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_TRUE(answers(c, s, 51, answer(s, 51, "0")));
  EXPECT_GE(std::chrono::steady_clock::now() - asked, 300ms);
  EXPECT_TRUE(answers(c, next(), 52, kNak)) << "once";
  s = next();
  EXPECT_TRUE(answers(c, s, 52, answer(s, 52, "0")));
  s = next();
  EXPECT_TRUE(answers(c, s, 53, "\x16\x16\x55" + answer(s, 53, "0")));

  RawClient term = RawClient::pty(path);  // the terminal is served by the same rules
  s = next();
  EXPECT_TRUE(answers(term, s, 999, answer(s, 999, "-111")));
  EXPECT_TRUE(answers(term, next(), 48, kNak));
}

// A file of rules, with comments and blank lines; a bad line is named with its number.
TEST(SimProgram, TakesItsFaultsFromAFile) {
  char dir[] = "/tmp/varnik-sim-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string good = std::string(dir) + "/faults", bad = std::string(dir) + "/bad";
  std::ofstream(good) << "# paper runs out once\n"
                         "cmd=0x4A, status=80808480, times=1\n"
                         "\n"
                         "  cmd=999,error=-111\n";
  std::ofstream(bad) << "# fine\ncmd=1,nak\ncmd=2,nack\n";
  {
    SimProgram p({"--tcp", "0", "--format", "type2", "--faults", good});
    RawClient c = RawClient::tcp(p.tcp_port());
    EXPECT_TRUE(answers(c, 0x20, 74, answer(0x20, 74, "0", "\x80\x80\x84\x80")));
    EXPECT_TRUE(answers(c, 0x21, 74, answer(0x21, 74, "0")));
    EXPECT_TRUE(answers(c, 0x22, 999, answer(0x22, 999, "-111")));
  }
  SimProgram p({"--tcp", "0", "--faults", bad});
  EXPECT_EQ(p.wait_exit(5000ms), 2);
  EXPECT_NE(p.all_errors().find(bad + ":3: fault rule item 'nack': unknown item"), std::string::npos);
  ::unlink(good.c_str());
  ::unlink(bad.c_str());
  ::rmdir(dir);
}

}  // namespace
}  // namespace varnik::sim
