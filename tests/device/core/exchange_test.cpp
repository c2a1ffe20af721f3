// One exchange end to end against the device simulator, in both packet formats, over a
// loopback TCP socket and over a pseudo-terminal: answers, waits, faults and repeats.
#include <gtest/gtest.h>

#include <chrono>
#include <tuple>

#include "device_rig.hpp"
#include "platform/alerts.hpp"

namespace varnik::device::testing {
namespace {

using namespace std::chrono_literals;
using P = TPacketFormat;
using sim::Corrupt;
using sim::Fault;

class Exchange : public ::testing::TestWithParam<std::tuple<Transport, P>> {
 protected:
  Exchange() : rig(std::get<0>(GetParam()), std::get<1>(GetParam())) {}
  void SetUp() override {
    rig.activateSniffer();
    ASSERT_EQ(rig.open(), 0);
  }
  P format() const { return std::get<1>(GetParam()); }
  // Wraps at 0x7F in Type1, 0xFF in Type2.
  std::uint8_t lastSeq() const { return format() == P::protocol_Type1 ? 0x7F : 0xFF; }

  DeviceRig rig;
};

TEST_P(Exchange, GoodExchangeReturnsTheAnswerData) {
  rig.sim().set_handler([](std::uint16_t cmd, const std::string& data) -> sim::Reply {
    return "cmd" + std::to_string(cmd) + ":" + data;
  });
  ASSERT_TRUE(rig.run(0x33, "in\tput"));
  EXPECT_EQ(rig.code(), 0);
  EXPECT_EQ(rig.dev().ansiTextOutput(), "cmd51:in\tput");
  EXPECT_EQ(rig.dev().answerBuffer(), "cmd51:in\tput");
  EXPECT_EQ(rig.sim().executions(0x33), 1u);
  ASSERT_EQ(rig.answers().size(), 1u);
  EXPECT_TRUE(rig.answers()[0].success);
  EXPECT_EQ(rig.answers()[0].repeatIndex, u"1");
  EXPECT_TRUE(rig.waits().empty());
}

TEST_P(Exchange, LargeAnswerArrivesWhole) {
  // As large as the format's LEN allows, up to 60 KiB.
  const std::size_t size = format() == P::protocol_Type1 ? 212 : 60 * 1024;
  std::string big(size, '\0');
  for (std::size_t i = 0; i < size; ++i) big[i] = static_cast<char>(0x20 + i % 90);
  rig.sim().set_handler([big](std::uint16_t, const std::string&) -> sim::Reply { return big; });
  ASSERT_TRUE(rig.run(0x34));
  EXPECT_EQ(rig.dev().ansiTextOutput(), big);
}

// SYN bytes are the device asking for patience: each fires OnWait, and they never count
// as foreign bytes (27,999 foreign bytes plus SYNs still pass).
TEST_P(Exchange, SynBurstFiresOnWaitAndIsNotForeign) {
  Fault f = Fault::syn(5, 10);
  f.foreign_count = 27999;
  rig.sim().push_fault(f);
  ASSERT_TRUE(rig.run(0x35));
  EXPECT_EQ(rig.waits(), std::vector<std::uint8_t>(5, 0x16));
  // The header part of the packet holds the foreign bytes and the frame's header, but no
  // SYN (three characters per byte).
  const std::size_t frameHeader = format() == P::protocol_Type1 ? 4 : 10;
  EXPECT_EQ(rig.sniffer().hexPacket.header.fromDevceValue.size(), 3 * (27999 + frameHeader));
}

TEST_P(Exchange, TwentyEightThousandForeignBytesFail) {
  rig.dev().set_repeatCount(1);
  rig.sim().push_fault(Fault::foreign(28000));
  EXPECT_FALSE(rig.run(0x36));
  EXPECT_EQ(rig.code(), -33002);
}

// Each fault spoils one attempt with its own code; the repeat carries the same SEQ, the
// device answers it from its cache and the command runs once.
TEST_P(Exchange, FaultFailsTheAttemptAndTheRepeatSucceeds) {
  struct Case {
    const char* name;
    Fault fault;
    std::int32_t code;
  };
  const Case cases[] = {
      {"Nak", Fault::nak(), -33028},
      {"Silence", Fault::silence(), -6},
      {"DroppedAnswer", Fault::drop_after_execute(), -6},
      {"Seq", Fault::corrupted(Corrupt::Seq), -33003},
      {"Cmd", Fault::corrupted(Corrupt::Cmd), -33028},
      // A LEN one too long takes the separator for data: it shows at the separator.
      {"Len", Fault::corrupted(Corrupt::Len), -33004},
      {"Separator", Fault::corrupted(Corrupt::Separator), -33004},
      {"Postamble", Fault::corrupted(Corrupt::Postamble), -33005},
      {"Bcc", Fault::corrupted(Corrupt::Bcc), -33032},
      {"Terminator", Fault::corrupted(Corrupt::Terminator), -33007},
  };
  rig.sim().set_handler([](std::uint16_t, const std::string&) -> sim::Reply { return "42"; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rig.sim().clear_records();
    rig.clearEvents();
    rig.sim().push_fault(c.fault);
    ASSERT_TRUE(rig.run(0x37));
    EXPECT_EQ(rig.code(), 0);
    EXPECT_EQ(rig.dev().ansiTextOutput(), "42");
    ASSERT_EQ(rig.answers().size(), 2u);
    EXPECT_FALSE(rig.answers()[0].success);
    EXPECT_EQ(rig.answers()[0].code, c.code);
    EXPECT_TRUE(rig.answers()[1].success);
    EXPECT_EQ(rig.answers()[1].repeatIndex, u"2");
    const auto frames = rig.sim().frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].seq, frames[1].seq);
    EXPECT_EQ(rig.sim().executions(0x37), 1u);
    if (c.fault.action == Fault::Action::Nak) {
      EXPECT_EQ(rig.waits(), std::vector<std::uint8_t>{0x15});
    }
  }
}

// The fault stays: every attempt fails, and the exchange ends with the attempts' code.
TEST_P(Exchange, PersistentFaultEndsWithItsCode) {
  rig.sim().set_persistent_fault(Fault::corrupted(Corrupt::Bcc));
  EXPECT_FALSE(rig.run(0x38));
  EXPECT_EQ(rig.code(), -33032);
  EXPECT_EQ(rig.answers().size(), 2u);
  EXPECT_TRUE(rig.dev().ansiTextOutput().empty());
}

// A LEN below the smallest answer cannot be right.
TEST_P(Exchange, LenBelowTheMinimumIsRefused) {
  rig.dev().set_repeatCount(1);
  const bool type1 = format() == P::protocol_Type1;
  const std::string shortLen = type1 ? bytes({0x2A}) : sim::codec::encode_word(0x32);
  std::string answer = sim::codec::build_answer(simFormat(format()), 0x20, 0x4A, "", "");
  answer.replace(1, shortLen.size(), shortLen);
  rig.sim().set_raw_answer(answer);
  EXPECT_FALSE(rig.run(0x4A));
  EXPECT_EQ(rig.code(), -33028);
}

// The limit is the silence before each byte, not the whole answer: an answer dribbled in
// with short gaps passes even though it takes longer than the limit.
TEST_P(Exchange, SilenceBoundIsPerByte) {
  rig.dev().set_repeatCount(1);
  rig.sim().push_fault(Fault::dribble(1, 25));  // 17 bytes and more, 25 ms apart
  ASSERT_TRUE(rig.run(0x39));

  rig.sim().push_fault(Fault::silence());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(rig.run(0x39));
  EXPECT_EQ(rig.code(), -6);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kByteLimitMs));
}

TEST_P(Exchange, WithoutExitByTimeEachEmptyReadIsATimeOut) {
  rig.dev().set_repeatCount(1);
  rig.connector().set_exitByTime(false);
  rig.sim().push_fault(Fault::silence());
  EXPECT_FALSE(rig.run(0x3A));
  EXPECT_EQ(rig.code(), -6);
}

TEST_P(Exchange, SequenceNumberWraps) {
  const int count = lastSeq() - 0x20 + 2;
  for (int i = 0; i < count; ++i) ASSERT_TRUE(rig.run(0x3B)) << i;
  const auto frames = rig.sim().frames();
  ASSERT_EQ(frames.size(), std::size_t(count));
  for (int i = 0; i + 1 < count; ++i) ASSERT_EQ(frames[std::size_t(i)].seq, 0x20 + i);
  EXPECT_EQ(frames.back().seq, 0x20);
  EXPECT_EQ(rig.dev().seqNumber(), 0x21);
}

// An error-flagged status bit fails the command with -23 (re-sent, answered from the
// device's cache); every such bit is named in the component's error text.
TEST_P(Exchange, StatusErrorBitsFailTheCommand) {
  TLowLevel& ll = rig.dev().lowLevel();
  ll.set_sBytesChecking(0, 5, TErrorChecking::ccEndUser, true);
  ll.set_sBytesDescription(0, 5, u"Paper out");
  ll.set_sBytesChecking(1, 2, TErrorChecking::ccEndUser, true);
  ll.set_sBytesDescription(1, 2, u"Cover open");
  ll.set_sBytesChecking(2, 0, TErrorChecking::ccService, true);  // another level: no error
  rig.sim().set_status_bytes(bytes({0xA0, 0x84, 0x81}));

  EXPECT_FALSE(rig.run(0x3C));
  EXPECT_EQ(rig.code(), -23);
  EXPECT_TRUE(rig.dev().errorInStatuses());
  EXPECT_EQ(rig.dev().lastErrorMessage(), u"\r\nPaper out\r\nCover open\r\n");
  EXPECT_EQ(rig.sim().frame_count(), 2u);
  EXPECT_EQ(rig.sim().executions(0x3C), 1u);
  EXPECT_TRUE(ll.get_sBytesState(0, 5));
  EXPECT_TRUE(ll.get_sBytesState(2, 0));

  // The status command itself is not failed by a status error.
  EXPECT_TRUE(rig.run(0x4A));
  EXPECT_EQ(rig.code(), 0);

  rig.sim().set_status_bytes(bytes({0x80, 0x80, 0x80}));
  EXPECT_TRUE(rig.run(0x3C));
  EXPECT_FALSE(ll.get_sBytesState(0, 5));
  EXPECT_TRUE(rig.dev().lastErrorMessage().empty());
}

TEST_P(Exchange, NoAttemptWithRepeatCountZero) {
  rig.dev().set_repeatCount(0);
  EXPECT_FALSE(rig.run(0x3D));
  EXPECT_EQ(rig.code(), -1);
  EXPECT_TRUE(rig.sniffer().values.cHEX.toDeviceValue.empty());
}

INSTANTIATE_TEST_SUITE_P(All, Exchange,
                         ::testing::Combine(::testing::Values(Transport::Tcp, Transport::Pty),
                                            ::testing::Values(P::protocol_Type1, P::protocol_Type2)),
                         [](const auto& info) {
                           return std::string(transportName(std::get<0>(info.param))) +
                                  formatName(std::get<1>(info.param));
                         });

// ---------------------------------------------------------------------------------------
// Connection handling

class Connection : public ::testing::TestWithParam<Transport> {};

TEST_P(Connection, ClosedConnectorWritesNothingAndGivesMinus3) {
  DeviceRig rig(GetParam(), P::protocol_Type1);
  rig.activateSniffer();
  int sends = 0;
  rig.dev().OnSendCommand = [&](auto&&...) { ++sends; };
  EXPECT_FALSE(rig.run(0x40));
  EXPECT_EQ(rig.code(), -3);
  EXPECT_EQ(sends, 0);
  EXPECT_TRUE(rig.sniffer().values.cHEX.toDeviceValue.empty());
  EXPECT_EQ(rig.sim().frame_count(), 0u);
}

TEST_P(Connection, OpenAndCloseOnEachCommand) {
  DeviceRig rig(GetParam(), P::protocol_Type2);
  rig.dev().set_ocoecModeOn(true);
  ASSERT_TRUE(rig.run(0x41));
  EXPECT_EQ(rig.code(), 0);
  EXPECT_FALSE(rig.connector().Active());
  ASSERT_TRUE(rig.run(0x41));
  EXPECT_FALSE(rig.connector().Active());
  EXPECT_EQ(rig.sim().executions(0x41), 2u);
}

// Closing after a failed command keeps the command's code.
TEST_P(Connection, ClosingKeepsTheExchangesError) {
  DeviceRig rig(GetParam(), P::protocol_Type2);
  rig.dev().set_ocoecModeOn(true);
  rig.sim().set_persistent_fault(Fault::nak());
  EXPECT_FALSE(rig.run(0x41));
  EXPECT_EQ(rig.code(), -33028);
  EXPECT_FALSE(rig.connector().Active());
}

TEST_P(Connection, WideCommandIsRefusedInType1) {
  DeviceRig rig(GetParam(), P::protocol_Type1);
  ASSERT_EQ(rig.open(), 0);
  EXPECT_FALSE(rig.run(0x14A));
  EXPECT_EQ(rig.code(), -9);
  EXPECT_EQ(rig.sim().frame_count(), 0u);
}

TEST_P(Connection, UnknownCommunicationTypeFails) {
  DeviceRig rig(GetParam(), P::protocol_Type1);
  ASSERT_EQ(rig.open(), 0);
  rig.dev().set_CommunicationType(TCommunicationType::ct_Bluetooth);
  EXPECT_EQ(rig.dev().CommunicationType(), TCommunicationType::ct_Unknown);
  EXPECT_FALSE(rig.run(0x42));
  EXPECT_NE(rig.code(), 0);
}

INSTANTIATE_TEST_SUITE_P(Transports, Connection, ::testing::Values(Transport::Tcp, Transport::Pty),
                         [](const auto& info) { return std::string(transportName(info.param)); });

// The peer going away mid-answer ends the wait at once instead of waiting out the limit.
TEST(ConnectionLost, PeerClosingMidAnswerFailsTheAttempt) {
  DeviceRig rig(Transport::Tcp, P::protocol_Type1);
  rig.dev().set_repeatCount(1);
  ASSERT_EQ(rig.open(), 0);
  rig.sim().push_fault(Fault::close_mid_answer(5));
  EXPECT_FALSE(rig.run(0x43));
  EXPECT_EQ(rig.code(), -3);
}

// ---------------------------------------------------------------------------------------
// Guard and links

TEST(DeviceLinks, MissingLinksRefuseTheExchange) {
  std::u16string alert;
  auto previous = platform::setAlertSink([&](std::u16string_view t) { alert = t; });
  {
    TFiscalDevice dev;
    EXPECT_FALSE(dev.exchange_Type1(0x4A, ""));
    EXPECT_EQ(alert, u"Error container component not assigned. Please assign this component!");

    common::TErrContainer errors;
    dev.set_errContainer(&errors);
    EXPECT_FALSE(dev.exchange_Type1(0x4A, ""));
    EXPECT_EQ(errors.LastErrorCode(), -33016);
  }
  platform::setAlertSink(previous);
}

TEST(DeviceLinks, RemovedComponentsAreUnlinked) {
  TFiscalDevice dev;
  {
    common::TErrContainer errors;
    common::TFDMisc misc;
    dev.set_errContainer(&errors);
    dev.set_Misc(&misc);
    EXPECT_EQ(dev.errContainer(), &errors);
    EXPECT_EQ(dev.Misc(), &misc);
  }
  EXPECT_EQ(dev.errContainer(), nullptr);
  EXPECT_EQ(dev.Misc(), nullptr);
}

TEST(DeviceDefaults, AfterConstruction) {
  TFiscalDevice dev;
  EXPECT_EQ(dev.CommunicationType(), TCommunicationType::ct_RS232);
  EXPECT_EQ(dev.repeatCount(), 2);
  EXPECT_FALSE(dev.ocoecModeOn());
  EXPECT_EQ(dev.seqNumber(), 0x20);
  EXPECT_EQ(dev.RS232().Owner(), &dev);
  EXPECT_EQ(dev.TCPIP().Owner(), &dev);
}

}  // namespace
}  // namespace varnik::device::testing
