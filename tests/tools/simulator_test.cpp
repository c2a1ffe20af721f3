// The simulator over a real loopback socket and a real pseudo-terminal, driven by a plain
// POSIX client.
#include "simulator/simulator.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tools/raw_client.hpp"

namespace varnik::sim {
namespace {

using namespace std::chrono_literals;
using testing::bytes;
using testing::RawClient;

const std::string kNak(1, '\x15');

std::string answer(Format f, std::uint8_t seq, std::uint16_t cmd, const std::string& data,
                   const std::string& status = std::string(8, '\x80')) {
  return codec::build_answer(f, seq, cmd, data, status);
}

TEST(Simulator, AnswersOverTcpAndRepeatsFromTheCacheWithoutExecuting) {
  Simulator sim(Format::Type1);
  RawClient c = RawClient::tcp(sim.listen_tcp(0));
  ASSERT_TRUE(c.ok());
  const std::string req = codec::build_request(Format::Type1, 0x20, 0x4A, "");
  const std::string ans = answer(Format::Type1, 0x20, 0x4A, "");

  ASSERT_TRUE(c.send(req));
  EXPECT_EQ(c.read(ans.size()), ans);
  ASSERT_TRUE(c.send(req));  // same SEQ and CMD: the device did it already
  EXPECT_EQ(c.read(ans.size()), ans);
  EXPECT_EQ(sim.frame_count(), 2u);
  EXPECT_EQ(sim.executions(), 1u);
  EXPECT_TRUE(sim.last_frame()->repeat);

  ASSERT_TRUE(c.send(codec::build_request(Format::Type1, 0x21, 0x4A, "")));
  EXPECT_EQ(c.read(ans.size()), answer(Format::Type1, 0x21, 0x4A, ""));
  EXPECT_EQ(sim.executions(0x4A), 2u);
}

TEST(Simulator, ServesTheTerminalWithScriptedType2RepliesAndPassesControlBytes) {
  Simulator sim(Format::Type2);
  sim.set_status(7, 0x81);
  const std::string status = sim.status_bytes();
  ASSERT_EQ(status.size(), 8u);
  EXPECT_EQ(static_cast<unsigned char>(status[7]), 0x81);
  // Echo the request's data back as the second field; command 0x2B also overrides the status.
  sim.set_handler([](std::uint16_t cmd, const std::string& data) -> Reply {
    if (cmd == 0x2B) return {type2_fields(-111), std::string(8, '\xC0')};
    return type2_fields(0, {data, "x"});
  });
  const std::string path = sim.open_pty();
  const std::string control = bytes({0x03, 0x04, 0x11, 0x13, 0x15, 0x16, 0x0D, 0x0A});

  for (int round = 0; round < 2; ++round) {  // a second open of the terminal is served as well
    RawClient c = RawClient::pty(path);
    ASSERT_TRUE(c.ok());
    const auto seq = static_cast<std::uint8_t>(0x90 + round);
    const std::string ans = answer(Format::Type2, seq, 0x1234, "0\t" + control + "\tx", status);
    ASSERT_TRUE(c.send(codec::build_request(Format::Type2, seq, 0x1234, control)));
    EXPECT_EQ(c.read(ans.size()), ans);
  }
  RawClient c = RawClient::pty(path);
  const std::string ans = answer(Format::Type2, 0x30, 0x2B, "-111", std::string(8, '\xC0'));
  ASSERT_TRUE(c.send(codec::build_request(Format::Type2, 0x30, 0x2B, "")));
  EXPECT_EQ(c.read(ans.size()), ans);
  EXPECT_EQ(sim.executed_commands(), (std::vector<std::uint16_t>{0x1234, 0x1234, 0x2B}));
  EXPECT_EQ(sim.frames()[0].data, control);
}

TEST(Simulator, RefusesBadFramesAndRecordsStrayBytes) {
  Simulator sim(Format::Type1);
  RawClient c = RawClient::tcp(sim.listen_tcp(0));
  std::string bad = codec::build_request(Format::Type1, 0x20, 0x4A, "");
  bad[bad.size() - 2] ^= 0x01;  // BCC
  ASSERT_TRUE(c.send(bad));
  EXPECT_EQ(c.read(1), kNak);
  ASSERT_TRUE(c.send("zz"));  // outside any frame: recorded, never answered
  ASSERT_TRUE(c.send(codec::build_request(Format::Type1, 0x21, 0x4A, "")));
  const std::string ans = answer(Format::Type1, 0x21, 0x4A, "");
  EXPECT_EQ(c.read(ans.size()), ans);
  const auto fr = sim.frames();
  ASSERT_EQ(fr.size(), 3u);
  EXPECT_EQ(fr[0].error, FrameError::Bcc);
  EXPECT_EQ(fr[0].raw, bad);
  EXPECT_EQ(fr[1].error, FrameError::Preamble);
  EXPECT_EQ(fr[1].raw, "zz");
  EXPECT_TRUE(fr[2].valid());
  EXPECT_EQ(sim.executions(), 1u);
}

TEST(Simulator, QueuedFaultsShapeTheNextAnswers) {
  Simulator sim(Format::Type1);
  RawClient c = RawClient::tcp(sim.listen_tcp(0));
  auto req = [](int seq) { return codec::build_request(Format::Type1, static_cast<std::uint8_t>(seq), 0x4A, ""); };
  auto ans = [](int seq) { return answer(Format::Type1, static_cast<std::uint8_t>(seq), 0x4A, ""); };
  Fault waits = Fault::syn(2, 5);
  waits.foreign_count = 3;
  sim.push_fault(Fault::nak().for_command(0x30));  // waits for its command, passed by the others
  sim.push_fault(Fault::nak());
  sim.push_fault(waits);
  sim.push_fault(Fault::drop_after_execute());
  sim.push_fault(Fault::dribble(3, 2));

  ASSERT_TRUE(c.send(req(0x20)));  // NAK: refused, not executed
  EXPECT_EQ(c.read(1), kNak);
  EXPECT_EQ(sim.executions(), 0u);

  ASSERT_TRUE(c.send(req(0x20)));  // two SYNs, three foreign bytes, then the answer
  EXPECT_EQ(c.read(5 + ans(0x20).size()), bytes({0x16, 0x16, 0x55, 0x55, 0x55}) + ans(0x20));

  ASSERT_TRUE(c.send(req(0x21)));  // executed, answer lost ...
  EXPECT_EQ(c.read(1, 300ms), "");
  EXPECT_EQ(sim.executions(), 2u);
  ASSERT_TRUE(c.send(req(0x21)));  // ... the repeat gets it, dribbled, without executing again
  EXPECT_EQ(c.read(ans(0x21).size()), ans(0x21));
  EXPECT_EQ(sim.executions(), 2u);

  EXPECT_EQ(sim.pending_faults(), 1u);
  ASSERT_TRUE(c.send(codec::build_request(Format::Type1, 0x22, 0x30, "")));
  EXPECT_EQ(c.read(1), kNak);
  EXPECT_EQ(sim.pending_faults(), 0u);
}

TEST(Simulator, CloseInTheMiddleOfAnAnswerThenServesTheNextClient) {
  Simulator sim(Format::Type2);
  const std::uint16_t port = sim.listen_tcp(0);
  sim.push_fault(Fault::close_mid_answer(7));
  {
    RawClient c = RawClient::tcp(port);
    ASSERT_TRUE(c.send(codec::build_request(Format::Type2, 0x20, 0x4A, "")));
    EXPECT_EQ(c.read(100), answer(Format::Type2, 0x20, 0x4A, "0").substr(0, 7));
    EXPECT_TRUE(c.saw_eof());
  }
  RawClient c = RawClient::tcp(port);
  ASSERT_TRUE(c.send(codec::build_request(Format::Type2, 0x21, 0x4A, "")));
  const std::string ans = answer(Format::Type2, 0x21, 0x4A, "0");
  EXPECT_EQ(c.read(ans.size()), ans);
  EXPECT_EQ(sim.tcp_connections(), 2u);
}

TEST(Simulator, CutOffKeepsTheConnectionAndScriptedRepliesComeBeforeTheHandler) {
  Simulator sim(Format::Type1);
  sim.set_handler([](std::uint16_t, const std::string&) { return Reply("H"); });
  sim.push_replies(0x30, {Reply("first"), Reply("second", std::string(6, '\x81'))});
  EXPECT_EQ(sim.pending_replies(0x30), 2u);
  sim.push_fault(Fault::cut_off(4).for_command(0x30));
  RawClient c = RawClient::tcp(sim.listen_tcp(0));
  const auto ask = [&](std::uint8_t seq) { return c.send(codec::build_request(Format::Type1, seq, 0x30, "")); };
  ASSERT_TRUE(ask(0x20));
  EXPECT_EQ(c.read(100, 300ms), answer(Format::Type1, 0x20, 0x30, "first").substr(0, 4));
  EXPECT_FALSE(c.saw_eof());
  ASSERT_TRUE(ask(0x20));  // the repeat gets the whole answer from the cache
  EXPECT_EQ(c.read(100, 300ms), answer(Format::Type1, 0x20, 0x30, "first"));
  ASSERT_TRUE(ask(0x21));
  EXPECT_EQ(c.read(100, 300ms), answer(Format::Type1, 0x21, 0x30, "second", std::string(6, '\x81')));
  ASSERT_TRUE(ask(0x22));
  EXPECT_EQ(c.read(100, 300ms), answer(Format::Type1, 0x22, 0x30, "H"));
  EXPECT_EQ(sim.pending_replies(0x30), 0u);
  EXPECT_EQ(sim.executions(0x30), 3u);
}

struct Spoiling {
  Corrupt field;
  FrameError error;  // what a strict reader finds
  bool seq_differs, cmd_differs;
};

class SimulatorCorruption : public ::testing::TestWithParam<std::tuple<Format, Spoiling>> {};

TEST_P(SimulatorCorruption, SpoilsExactlyTheNamedField) {
  const auto [format, s] = GetParam();
  Simulator sim(format);
  sim.push_fault(Fault::corrupted(s.field));
  RawClient c = RawClient::tcp(sim.listen_tcp(0));
  ASSERT_TRUE(c.send(codec::build_request(format, 0x40, 0x4A, "")));
  const std::string got = c.read(answer(format, 0x40, 0x4A, format == Format::Type2 ? "0" : "").size());
  const auto p = codec::parse_answer(format, got);
  EXPECT_EQ(p.error, s.error) << to_string(p.error);
  if (p.valid()) {
    EXPECT_EQ(p.seq != 0x40, s.seq_differs);
    EXPECT_EQ(p.cmd != 0x4A, s.cmd_differs);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SimulatorCorruption,
    ::testing::Combine(::testing::Values(Format::Type1, Format::Type2),
                       ::testing::Values(Spoiling{Corrupt::Len, FrameError::Incomplete, false, false},
                                         Spoiling{Corrupt::Seq, FrameError::None, true, false},
                                         Spoiling{Corrupt::Cmd, FrameError::None, false, true},
                                         Spoiling{Corrupt::Separator, FrameError::Separator, false, false},
                                         Spoiling{Corrupt::Postamble, FrameError::Postamble, false, false},
                                         Spoiling{Corrupt::Bcc, FrameError::Bcc, false, false},
                                         Spoiling{Corrupt::Terminator, FrameError::Terminator, false, false})));

TEST(Simulator, RawModeAnswersWithTheGivenBytes) {
  Simulator sim;
  const std::string reply = codec::raw_frame(0x29, 0x00, "OK") + std::string(1, '\0');
  sim.set_raw_answer(reply);
  RawClient c = RawClient::pty(sim.open_pty());
  const std::string request = bytes({0x29, 0x00, 0x00, 0x03, 'A', 'B', 0x0A});
  ASSERT_TRUE(c.send(request));
  EXPECT_EQ(c.read(reply.size()), reply);
  EXPECT_EQ(sim.raw_requests(), std::vector<std::string>{request});
  EXPECT_EQ(sim.frame_count(), 0u);
}

TEST(Simulator, StopEndsAPendingDelayAndClosesTheClient) {
  auto sim = std::make_unique<Simulator>(Format::Type1);
  sim->set_persistent_fault(Fault::delay(600000));
  RawClient c = RawClient::tcp(sim->listen_tcp(0));
  ASSERT_TRUE(c.send(codec::build_request(Format::Type1, 0x20, 0x4A, "")));
  ASSERT_TRUE(sim->wait_for_frames(1, 3000ms));
  sim->stop();  // must not wait for the delay
  EXPECT_EQ(c.read(1), "");
  EXPECT_TRUE(c.saw_eof());
  EXPECT_EQ(sim->tcp_port(), 0u);
  sim.reset();
}

// The serving thread already runs (kept busy here) when the port opens.
TEST(Simulator, OpensThePortWhileItServesTheTerminal) {
  const auto ask = [](RawClient& c, std::uint8_t seq) {
    const std::string ans = answer(Format::Type1, seq, 0x4A, "");
    return c.send(codec::build_request(Format::Type1, seq, 0x4A, "")) && c.read(ans.size()) == ans;
  };
  for (int round = 0; round < 500; ++round) {
    Simulator sim(Format::Type1);
    RawClient term = RawClient::pty(sim.open_pty());
    std::atomic<bool> done{false};
    std::thread busy([&] {
      while (!done) sim.close_tcp_client();  // each call wakes the serving thread
    });
    const std::uint16_t port = sim.listen_tcp(0);
    done = true;
    busy.join();
    // Two answers on the terminal: the serving thread has been round since the last wake-up,
    // so the client connected next is not dropped by it.
    ASSERT_TRUE(ask(term, 0x20));
    ASSERT_TRUE(ask(term, 0x21));
    RawClient c = RawClient::tcp(port);
    ASSERT_TRUE(ask(c, 0x22));
  }
}

}  // namespace
}  // namespace varnik::sim
