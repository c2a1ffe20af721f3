// What one exchange feeds into the active connector's traffic sniffer: the packet parts,
// the hex and text rows of each direction, the log file and the communication events.
// The local time is fixed so that the rows can be compared exactly.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "device_rig.hpp"
#include "platform/clock.hpp"
#include "support/fake_clock.hpp"
#include "platform/text.hpp"

namespace varnik::device::testing {
namespace {

using varnik::testing::FakeClock;

// 14.03.2026 09:26:53:589
constexpr platform::LocalDateTime kLocal{2026, 3, 14, 9, 26, 53, 589};

struct Communication {
  bool success;
  std::int64_t id;
  std::u16string repeatIndex, header, data, footer, text, time, command;
};

class SnifferFeed : public ::testing::TestWithParam<Transport> {
 protected:
  SnifferFeed() : rig(GetParam(), TPacketFormat::protocol_Type1) {}

  void SetUp() override {
    char tmpl[] = "/tmp/varnik-sniffer-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    folder = tmpl;
    TSniffer& s = rig.sniffer();
    s.initSniffer();
    s.set_logFolder(platform::fromUtf8(folder.string()));
    s.set_logFileName(u"trace");
    s.set_saveToFile_isOn(true);  // also builds the headers and the full rows
    ASSERT_TRUE(s.saveToFile_isOn());
    s.set_Active(true);
    auto record = [](std::vector<Communication>& into) {
      return [&into](TFiscalDevice*, bool success, std::int64_t id, const std::u16string& repeatIndex,
                     const std::u16string& header, const std::u16string& data, const std::u16string& footer,
                     const std::u16string& text, const std::u16string& time, const std::u16string& command) {
        into.push_back({success, id, repeatIndex, header, data, footer, text, time, command});
      };
    };
    rig.dev().OnSendCommand = record(sent);
    rig.dev().OnReceiveAnswer = record(received);
    rig.sim().set_handler([](std::uint16_t, const std::string&) -> sim::Reply { return "OK"; });
    ASSERT_EQ(rig.open(), 0);
  }

  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string logFile() const {
    std::ifstream in(folder / "trace.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  static std::u16string row(const char16_t* repeat, const char16_t* type, const char16_t* kind,
                            const std::u16string& tail) {
    return std::u16string(u"[0][Repeat count = ") + repeat + u"][Command = 48][Date time = " + kTime + u"][Type = " +
           type + u"][" + kind + u"]" + tail;
  }

  static constexpr const char16_t* kTime = u"14.03.2026 09:26:53:589";
  static constexpr const char16_t* kRequestHex = u"01 26 20 30 41 42 05 30 30 3F 3E 03 ";
  static constexpr const char16_t* kAnswerHex = u"01 2D 20 30 4F 4B 04 80 80 80 80 80 80 05 30 34 32 30 03 ";

  FakeClock clock{kLocal, FakeClock::Monotonic::real};
  std::filesystem::path folder;
  DeviceRig rig;
  std::vector<Communication> sent, received;
};

TEST_P(SnifferFeed, RowsLogAndEventsOfOneExchange) {
  ASSERT_TRUE(rig.run(0x30, "AB"));
  const TSniffer& s = rig.sniffer();

  EXPECT_EQ(s.hexPacket.header.toDeviceValue, u"01 26 20 30 ");
  EXPECT_EQ(s.hexPacket.data.toDeviceValue, u"41 42 ");
  EXPECT_EQ(s.hexPacket.footer.toDeviceValue, u"05 30 30 3F 3E 03 ");
  EXPECT_EQ(s.hexPacket.header.fromDevceValue, u"01 2D 20 30 ");
  EXPECT_EQ(s.hexPacket.data.fromDevceValue, u"4F 4B ");
  EXPECT_EQ(s.hexPacket.footer.fromDevceValue, u"04 80 80 80 80 80 80 05 30 34 32 30 03 ");

  const std::u16string requestHex = row(u"1", u"Request", u"hex ", kRequestHex);
  const std::u16string requestText = row(u"1", u"Request", u"text", u"AB");
  const std::u16string answerHex = row(u"1", u"Answer ", u"hex ", kAnswerHex);
  const std::u16string answerText = row(u"1", u"Answer ", u"text", u"OK");
  EXPECT_EQ(s.full.hex_ToDeviceRow, requestHex);
  EXPECT_EQ(s.full.text_ToDeviceRow, requestText);
  EXPECT_EQ(s.full.hex_FromDeviceRow, answerHex);
  EXPECT_EQ(s.full.text_FromDeviceRow, answerText);

  const std::string t = platform::toUtf8(kTime);
  EXPECT_EQ(logFile(), t + ":" + platform::toUtf8(requestText) + "\r\n" + t + ":" + platform::toUtf8(requestHex) +
                           "\r\n" + t + ":" + platform::toUtf8(answerText) + "\r\n" + t + ":" +
                           platform::toUtf8(answerHex) + "\r\n");

  ASSERT_EQ(sent.size(), 1u);
  const Communication& out = sent[0];
  EXPECT_TRUE(out.success);
  EXPECT_EQ(out.id, 0);
  EXPECT_EQ(out.repeatIndex, u"1");
  EXPECT_EQ(out.header + out.data + out.footer, kRequestHex);
  EXPECT_EQ(out.text, u"AB");
  EXPECT_EQ(out.time, kTime);
  EXPECT_EQ(out.command, u"48");
  ASSERT_EQ(received.size(), 1u);
  const Communication& in = received[0];
  EXPECT_TRUE(in.success);
  EXPECT_EQ(in.header + in.data + in.footer, kAnswerHex);
  EXPECT_EQ(in.text, u"OK");
  EXPECT_EQ(in.time, kTime);
  EXPECT_EQ(in.command, u"48");
}

// A refused first attempt: its answer row shows the refusal byte, and the second attempt's
// request row holds that attempt's frame only.
TEST_P(SnifferFeed, EachAttemptHasItsOwnRows) {
  rig.sim().push_fault(sim::Fault::nak());
  ASSERT_TRUE(rig.run(0x30, "AB"));
  const std::string t = platform::toUtf8(kTime) + ":";
  auto line = [&](const std::u16string& r) { return t + platform::toUtf8(r) + "\r\n"; };
  EXPECT_EQ(logFile(),
            line(row(u"1", u"Request", u"text", u"AB")) + line(row(u"1", u"Request", u"hex ", kRequestHex)) +
                line(row(u"1", u"Answer ", u"text", u"")) + line(row(u"1", u"Answer ", u"hex ", u"15 ")) +
                line(row(u"2", u"Request", u"text", u"AB")) + line(row(u"2", u"Request", u"hex ", kRequestHex)) +
                line(row(u"2", u"Answer ", u"text", u"OK")) + line(row(u"2", u"Answer ", u"hex ", kAnswerHex)));
  ASSERT_EQ(received.size(), 2u);
  EXPECT_FALSE(received[0].success);
  EXPECT_EQ(received[0].header, u"");  // the refusal byte is not part of a frame
  EXPECT_TRUE(received[1].success);
  EXPECT_EQ(received[1].repeatIndex, u"2");
  EXPECT_EQ(rig.sniffer().values.cHEX.cColor, rig.sniffer().myColors.values_cHEXColor);
}

// An inactive sniffer gets nothing and no event fires.
TEST_P(SnifferFeed, InactiveSnifferIsNotFed) {
  rig.sniffer().set_Active(false);
  ASSERT_TRUE(rig.run(0x30, "AB"));
  EXPECT_TRUE(rig.sniffer().hexPacket.data.toDeviceValue.empty());
  EXPECT_TRUE(rig.sniffer().full.hex_ToDeviceRow.empty());
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(logFile(), "");
}

// Whether the owner of the handlers wants the frames' texts: unset and true build and fire
// the same; false builds none of them and fires neither traffic event, unless the sniffer keeps
// its log file. The counter moves and OnStatusChange fires in every case.
TEST_P(SnifferFeed, TextsAreBuiltOnlyWhenSomeoneWantsThem) {
  const struct {
    const char* name;
    int wanted;  // -1: no question set
    bool logFile;
    bool built;
  } cases[] = {
      {"unset", -1, false, true},
      {"wanted", 1, false, true},
      {"not wanted", 0, false, false},
      {"not wanted, logged", 0, true, true},
  };
  int statusChanges = 0;
  rig.dev().OnStatusChange = [&](TFiscalDevice*) { ++statusChanges; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSniffer& s = rig.sniffer();
    s.set_saveToFile_isOn(c.logFile);
    int asked = 0;
    rig.dev().TrafficWanted = nullptr;
    if (c.wanted >= 0) rig.dev().TrafficWanted = [&asked, on = c.wanted == 1] { return ++asked, on; };
    s.values.cDateTime.toDeviceValue.clear();
    sent.clear();
    received.clear();
    const std::int64_t counter = s.snifferUIDRec.Value;
    const int changes = statusChanges;
    ASSERT_TRUE(rig.run(0x30, "AB"));
    EXPECT_EQ(s.snifferUIDRec.Value, counter + 1);
    EXPECT_EQ(statusChanges, changes + 1);
    EXPECT_EQ(asked, c.wanted >= 0 && !c.logFile ? 1 : 0);
    if (!c.built) {
      EXPECT_TRUE(sent.empty());
      EXPECT_TRUE(received.empty());
      EXPECT_EQ(s.hexPacket.header.toDeviceValue, u"");
      EXPECT_EQ(s.hexPacket.data.fromDevceValue, u"");
      EXPECT_EQ(s.values.cDateTime.toDeviceValue, u"");
      EXPECT_EQ(s.full.hex_ToDeviceRow, u"");
      EXPECT_EQ(s.values.cHEX.toDeviceValue, u"");
      EXPECT_EQ(s.values.cHEX.fromDeviceValue, u"");
      EXPECT_EQ(rig.dev().ansiTextInput(), "");
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(received.size(), 1u);
    // Each exchange has its own sequence number: the frames' data parts are the same.
    const std::u16string request = sent[0].header + sent[0].data + sent[0].footer;
    EXPECT_EQ(sent[0].data, u"41 42 ");
    EXPECT_EQ(request.size(), std::u16string_view(kRequestHex).size());
    EXPECT_EQ(sent[0].text, u"AB");
    EXPECT_EQ(sent[0].time, kTime);
    EXPECT_EQ(sent[0].command, u"48");
    EXPECT_EQ(received[0].data, u"4F 4B ");
    EXPECT_EQ(received[0].text, u"OK");
    EXPECT_EQ(received[0].time, kTime);
    EXPECT_EQ(s.values.cHEX.toDeviceValue, request);
    EXPECT_TRUE(s.full.hex_ToDeviceRow.ends_with(u"[Type = Request][hex ]" + request))
        << platform::toUtf8(s.full.hex_ToDeviceRow);
  }
  // The answer the device gave is there whether or not its texts were built.
  EXPECT_EQ(rig.dev().ansiTextOutput(), "OK");
}

// A local time that moves on by a millisecond each time it is read; installed in place of
// the fixture's clock for its lifetime.
class MovingLocalTime : public FakeClock {
 public:
  MovingLocalTime() : FakeClock(kLocal, Monotonic::real) {}
  platform::LocalDateTime localNow() override {
    platform::LocalDateTime t = FakeClock::localNow();
    t.millisecond = 100 + reads++;
    return t;
  }
  int reads = 0;
};

// Each attempt reads the local time once: its request, its answer and both events show that
// one time, and a second attempt has a time of its own.
TEST_P(SnifferFeed, EachAttemptReadsTheTimeOnce) {
  MovingLocalTime moving;
  rig.sniffer().set_saveToFile_isOn(false);
  rig.sim().push_fault(sim::Fault::nak());
  ASSERT_TRUE(rig.run(0x30, "AB"));
  EXPECT_EQ(moving.reads, 2);
  ASSERT_EQ(sent.size(), 2u);
  ASSERT_EQ(received.size(), 2u);
  const std::u16string first = u"14.03.2026 09:26:53:100", second = u"14.03.2026 09:26:53:101";
  EXPECT_EQ(sent[0].time, first);
  EXPECT_EQ(received[0].time, first);
  EXPECT_EQ(sent[1].time, second);
  EXPECT_EQ(received[1].time, second);
  EXPECT_EQ(rig.sniffer().values.cDateTime.fromDeviceValue, second);
}

INSTANTIATE_TEST_SUITE_P(Transports, SnifferFeed, ::testing::Values(Transport::Tcp, Transport::Pty),
                         [](const auto& info) { return std::string(transportName(info.param)); });

}  // namespace
}  // namespace varnik::device::testing
