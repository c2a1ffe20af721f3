// The protocol base's exchange against the device simulator, over a pseudo-terminal and
// over loopback TCP: golden frames, sequence numbers, attempts, spoiled answers, keep-closed
// mode, traffic lines, refusals.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "common/errors/result_codes.hpp"
#include "legacy_rig.hpp"
#include "platform/message_loop.hpp"
#include "platform/text.hpp"

namespace varnik::legacy::testing {
namespace {

using namespace std::chrono_literals;

class Exchange : public ::testing::TestWithParam<Transport> {};

TEST_P(Exchange, FirstCommandFollowsAStatusRequestAndTheNextSeq) {
  LegacyRig rig(GetParam());
  rig.sim().set_handler([](std::uint16_t cmd, const std::string& data) -> sim::Reply {
    return cmd == 0x30 ? sim::Reply("OK:" + data) : sim::Reply();
  });
  ASSERT_EQ(rig.open(), 0);
  std::string out;
  ASSERT_TRUE(rig.run(0x30, "AB", &out));
  EXPECT_EQ(out, "OK:AB");
  ASSERT_TRUE(rig.run(0x30, "", &out));

  const auto frames = rig.frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].raw, bytes({0x01, 0x24, 0x20, 0x4A, 0x05, 0x30, 0x30, 0x39, 0x33, 0x03}));
  EXPECT_EQ(frames[1].raw, bytes({0x01, 0x26, 0x21, 0x30, 0x41, 0x42, 0x05, 0x30, 0x30, 0x3F, 0x3F, 0x03}));
  EXPECT_EQ(frames[2].seq, 0x22);  // no second status request
  EXPECT_FALSE(rig.con().FIRST_COMMAND());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(rig.driver().F_S(i), 0x80);
  EXPECT_TRUE(rig.driver().ERROR_SWITCHES[0][7].SW_VAL);
  EXPECT_FALSE(rig.driver().ERROR_SWITCHES[0][0].SW_VAL);
}

TEST_P(Exchange, SequenceNumbersRunTo0x7FAndStartOverWhileRepeatsKeepTheirs) {
  LegacyRig rig(GetParam());
  ASSERT_EQ(rig.open(), 0);
  for (int i = 0; i < 97; ++i) ASSERT_TRUE(rig.run(0x31)) << i;
  // One spoiled answer: the command goes again with the same number.
  rig.sim().push_fault(sim::Fault::corrupted(sim::Corrupt::Bcc).for_command(0x32));
  ASSERT_TRUE(rig.run(0x32));

  const auto frames = rig.frames();
  ASSERT_EQ(frames.size(), 100u);
  for (int i = 0; i < 98; ++i) EXPECT_EQ(frames[std::size_t(i)].seq, 0x20 + (i % 96)) << i;
  EXPECT_EQ(frames[98].seq, 0x22);
  EXPECT_EQ(frames[99].seq, 0x22);
  EXPECT_EQ(frames[99].raw, frames[98].raw);
}

TEST_P(Exchange, NoAttemptsSendNothingAndARefusedStatusIsSentRepeatCountTimes) {
  LegacyRig rig(GetParam());
  ASSERT_EQ(rig.open(), 0);
  rig.con().set_REPEAT_COUNT(0);
  EXPECT_FALSE(rig.run(0x30));
  EXPECT_EQ(rig.sim().frame_count(), 0u);

  rig.sim().set_status(0, 0x81);  // bit 0 of status byte 0: checked by the test driver
  for (int repeats : {2, 3}) {
    rig.sim().clear_records();
    rig.driver().checks = 0;
    rig.con().set_REPEAT_COUNT(repeats);
    EXPECT_FALSE(rig.run(0x33));
    const auto frames = rig.frames();
    ASSERT_EQ(frames.size(), std::size_t(repeats));
    for (const auto& f : frames) EXPECT_EQ(f.raw, frames[0].raw);
    EXPECT_EQ(rig.driver().checks, repeats);
    EXPECT_TRUE(rig.driver().ERROR_SWITCHES[0][0].SW_VAL);
  }
  // The status request itself is never refused for its status.
  EXPECT_TRUE(rig.run(0x4A));
}

// Every spoiled answer fails its attempt; the frame is sent again.
TEST_P(Exchange, SpoiledAnswersFailTheAttemptAndTheFrameGoesAgain) {
  struct Case {
    const char* name;
    sim::Fault fault;
    bool ok;           // with the fault on every answer
    const char* line;  // the connector log's line for the failed field
  };
  const Case cases[] = {
      {"WrongSeq", sim::Fault::corrupted(sim::Corrupt::Seq), false, "Error - (SEQ)"},
      {"WrongCmd", sim::Fault::corrupted(sim::Corrupt::Cmd), false, "Error - (Command validation)"},
      {"WrongLength", sim::Fault::corrupted(sim::Corrupt::Len), false, "Error - (EOT)"},
      {"WrongSeparator", sim::Fault::corrupted(sim::Corrupt::Separator), false, "Error - (EOT)"},
      {"WrongPostamble", sim::Fault::corrupted(sim::Corrupt::Postamble), false, "Error - (ENQ)"},
      {"WrongChecksum", sim::Fault::corrupted(sim::Corrupt::Bcc), false, "Error - (CRC)"},
      {"WrongTerminator", sim::Fault::corrupted(sim::Corrupt::Terminator), false, "Error - (ETX)"},
      {"Truncated", sim::Fault::cut_off(7), false, "Error reading - (Status bytes)"},
      {"Silence", sim::Fault::silence(), false, "Error reading - (SOH)"},
      {"Nak", sim::Fault::nak(), false, "Error - (SOH)"},
      {"SynExtendsTheWait", sim::Fault::syn(4, int(kByteLimitMs) / 2), true, nullptr},
      {"NoiseBeforeTheStart", sim::Fault::foreign(40), true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LegacyRig rig(GetParam());
    TempFolder logs;
    rig.logInto(logs);
    ASSERT_EQ(rig.open(), 0);
    ASSERT_TRUE(rig.run(0x4A));
    rig.sim().clear_records();
    rig.sim().set_persistent_fault(c.fault.for_command(0x30));
    std::string out = "stale";
    EXPECT_EQ(rig.run(0x30, "", &out), c.ok);
    EXPECT_EQ(out, "");
    const auto frames = rig.frames();
    ASSERT_EQ(frames.size(), c.ok ? 1u : 2u);
    EXPECT_EQ(frames.back().raw, frames.front().raw);
    if (c.line != nullptr) {
      bool found = false;
      for (const std::string& l : logs.lines("connectorLog.txt"))
        found = found || l.ends_with(std::string("]: ") + c.line);
      EXPECT_TRUE(found) << c.line;
    }
    // Whatever the failed attempt left in the port was purged: the next command is clean.
    rig.sim().set_persistent_fault(std::nullopt);
    EXPECT_TRUE(rig.run(0x31));
  }
}

TEST_P(Exchange, KeepClosedModeOpensAndClosesThePortAroundEveryAttempt) {
  LegacyRig rig(GetParam());
  rig.con().set_keep_ComPortClosed(true);
  ASSERT_FALSE(rig.con().Active());
  EXPECT_TRUE(rig.run(0x30));
  EXPECT_FALSE(rig.con().Active());
  rig.sim().set_status(0, 0x81);
  EXPECT_FALSE(rig.run(0x30));  // two refused attempts
  EXPECT_FALSE(rig.con().Active());
  if (GetParam() == Transport::Tcp) {
    EXPECT_EQ(rig.sim().tcp_connections(), 4u);
  }
  EXPECT_EQ(rig.frames().size(), 4u);
}

TEST_P(Exchange, TrafficLinesOfEveryAttemptInDebugMode) {
  LegacyRig rig(GetParam());
  TempFolder logs;
  rig.logInto(logs);
  rig.con().HEX_ID = u"T1";
  rig.sim().set_handler([](std::uint16_t cmd, const std::string&) { return sim::Reply(cmd == 0x30 ? "OK" : ""); });
  ASSERT_EQ(rig.open(), 0);
  ASSERT_TRUE(rig.run(0x30, "AB"));

  const auto lines = logs.lines("connectorLog.txt");
  ASSERT_EQ(lines.size(), 8u);
  const std::string stamp = R"(\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\] )";
  const std::string expected[] = {
      R"(T1\[1\] )" + stamp + R"(\[074\] \[hex_Request\]: 01 24 20 4A 05 30 30 39 33 03 )",
      R"(T1\[1\] )" + stamp + R"(\[074\] \[dat_Request\]: )",
      R"(T1\[1\] )" + stamp + R"(\[074\] \[hex_Answer \]: 01 2B 20 4A 04 80 80 80 80 80 80 05 30 33 39 3E 03 )",
      R"(T1\[1\] )" + stamp + R"(\[074\] \[dat_Answer \]: )",
      R"(T1\[1\] )" + stamp + R"(\[048\] \[hex_Request\]: 01 26 21 30 41 42 05 30 30 3F 3F 03 )",
      R"(T1\[1\] )" + stamp + R"(\[048\] \[dat_Request\]: AB)",
      R"(T1\[1\] )" + stamp + R"(\[048\] \[hex_Answer \]: 01 2D 21 30 4F 4B 04( 80){6} 05 30 34 32 31 03 )",
      R"(T1\[1\] )" + stamp + R"(\[048\] \[dat_Answer \]: OK)",
  };
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(expected[i]))) << lines[i];
  EXPECT_EQ(platform::toUtf8(rig.con().DATA_ANSWER), lines[7]);
}

TEST_P(Exchange, RequestsTheFrameCannotCarryAreRefusedBeforeAnythingIsSent) {
  LegacyRig rig(GetParam());
  rig.sim().set_handler([](std::uint16_t, const std::string&) { return sim::Reply("PREV"); });
  ASSERT_EQ(rig.open(), 0);
  struct Case {
    std::int32_t cmd;
    std::size_t dataSize;
  };
  for (const Case& c : {Case{0x30, 220}, Case{0x100, 0}, Case{-1, 0}}) {
    std::string out = "stale";
    EXPECT_FALSE(rig.run(c.cmd, std::string(c.dataSize, 'x'), &out));
    EXPECT_EQ(out, "");
    EXPECT_EQ(rig.driver().LastErrorCode(), common::result_codes::kInvalidParameter);
    EXPECT_EQ(rig.driver().LastErrorMessage(), "Invalid parameter.");
  }
  EXPECT_EQ(rig.sim().frame_count(), 0u);
  EXPECT_TRUE(rig.con().FIRST_COMMAND());

  std::string out;
  ASSERT_TRUE(rig.run(0x30, std::string(219, 'x'), &out));
  EXPECT_EQ(out, "PREV");
  // A command that gets no answer does not hand back the previous one.
  rig.con().set_REPEAT_COUNT(1);
  rig.sim().push_fault(sim::Fault::silence());
  EXPECT_FALSE(rig.run(0x31, "", &out));
  EXPECT_EQ(out, "");
}

TEST_P(Exchange, ACallArrivingDuringTheWaitIsRefusedWithoutSending) {
  LegacyRig rig(GetParam());
  ASSERT_EQ(rig.open(), 0);
  ASSERT_TRUE(rig.run(0x4A));
  platform::MessageLoop loop;
  platform::installMessageLoop(&loop);
  bool nested = true;
  std::int32_t nestedCode = 0;
  loop.post([&] {
    std::string out;
    nested = rig.driver().customCommand(0x31, "", out);
    nestedCode = rig.driver().LastErrorCode();
  });
  rig.sim().push_fault(sim::Fault::delay(int(kReadMs) * 3));
  EXPECT_TRUE(rig.run(0x30));
  platform::installMessageLoop(nullptr);
  EXPECT_FALSE(nested);
  EXPECT_EQ(nestedCode, common::result_codes::kBusy);
  EXPECT_EQ(rig.sim().executions(0x31), 0u);
}

INSTANTIATE_TEST_SUITE_P(Transports, Exchange, ::testing::Values(Transport::Tcp, Transport::Pty),
                         [](const auto& info) { return std::string(transportName(info.param)); });

}  // namespace
}  // namespace varnik::legacy::testing
