// One device command through customCommand, end to end against the simulator over a
// loopback TCP socket and a pseudo-terminal, in the second packet format: the opening
// status command, the device's error code in the answer's first field, status errors,
// events, the custom code page, nested calls, two threads, and what reaches the error log.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "device_rig.hpp"
#include "platform/text.hpp"

namespace varnik::device::testing {
namespace {

using namespace std::chrono_literals;
using sim::Fault;
using sim::type2_fields;

// The device echoes a command's data after the error code 0.
sim::Reply echo(std::uint16_t, const std::string& data) { return type2_fields(0, {data}); }

class CustomCommand : public ::testing::TestWithParam<Transport> {
 protected:
  CustomCommand() : rig(GetParam(), TPacketFormat::protocol_Type2) {}
  void SetUp() override {
    rig.dev().add_DefaultDelimiters();  // as the server does: answers split at TAB
    rig.sim().set_handler(echo);
    ASSERT_EQ(rig.open(), 0);
  }
  // Flags status bit `bit` of byte `byte` as an error for the end user.
  void flagBit(int byte, int bit, const char16_t* description) {
    TLowLevel& ll = rig.dev().lowLevel();
    ll.set_sBytesChecking(byte, bit, TErrorChecking::ccEndUser, true);
    ll.set_sBytesDescription(byte, bit, description);
  }

  DeviceRig rig;
};

TEST_P(CustomCommand, FirstCommandIsPrecededByTheStatusCommand) {
  std::u16string out;
  ASSERT_TRUE(rig.command(0x31, u"A", &out));
  EXPECT_EQ(out, u"0\tA");
  EXPECT_FALSE(rig.dev().firstCommand());
  ASSERT_TRUE(rig.command(0x32));
  EXPECT_EQ(rig.sim().executed_commands(), (std::vector<std::uint16_t>{0x4A, 0x31, 0x32}));
}

TEST_P(CustomCommand, FailingStatusCommandBlocksTheCommand) {
  rig.dev().set_repeatCount(1);
  rig.sim().push_fault(Fault::nak().for_command(0x4A));
  EXPECT_FALSE(rig.command(0x31, u"A"));
  EXPECT_EQ(rig.code(), -33028);
  EXPECT_EQ(rig.sim().frame_count(), 1u);
  EXPECT_TRUE(rig.dev().firstCommand());
}

// Field 0 of the answer is the device's own verdict; the result is the exchange's.
TEST_P(CustomCommand, FirstFieldIsTheDevicesErrorCode) {
  struct Case {
    const char* name;
    std::string answer;
    bool statusError;  // the answer also sets an error-flagged status bit
    std::optional<Fault> fault;
    bool result;
    std::int32_t code;
    std::vector<std::u16string> fields;
  };
  const Case cases[] = {
      {"Zero", type2_fields(0, {"7"}), false, {}, true, 0, {u"0", u"7"}},
      {"DeviceError", type2_fields(-111), false, {}, true, -111, {u"-111"}},
      {"NotANumber", "abc\tx", false, {}, true, -10521, {u"abc", u"x"}},
      {"NoField", "", false, {}, true, -10524, {}},
      // After a failed exchange the failure's code stays unless the device names its own.
      {"StatusErrorAnswerZero", type2_fields(0), true, {}, false, -23, {u"0"}},
      {"StatusErrorDeviceCode", type2_fields(-111), true, {}, false, -111, {u"-111"}},
      {"TimeOut", type2_fields(-111), false, Fault::silence(), false, -6, {}},
  };
  flagBit(0, 5, u"Paper out");
  rig.dev().set_repeatCount(1);
  ASSERT_TRUE(rig.command(0x4A));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string status =
        c.statusError ? bytes({0xA0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}) : std::string(8, '\x80');
    rig.sim().set_handler([&](std::uint16_t, const std::string&) { return sim::Reply(c.answer, status); });
    if (c.fault) rig.sim().push_fault(*c.fault);
    EXPECT_EQ(rig.command(0x33, u"x"), c.result);
    EXPECT_EQ(rig.code(), c.code);
    EXPECT_EQ(rig.fields(), c.fields);
    rig.sim().clear_cache();
  }
}

// Every error bit is named, each on its line; the next call starts a fresh text.
TEST_P(CustomCommand, TwoErrorBitsNameBoth) {
  flagBit(0, 5, u"Paper out");
  flagBit(1, 2, u"Cover open");
  rig.sim().set_status_bytes(bytes({0xA0, 0x84}));
  EXPECT_FALSE(rig.command(0x34));
  EXPECT_EQ(rig.code(), -23);
  EXPECT_TRUE(rig.dev().errorInStatuses());
  EXPECT_EQ(rig.dev().lastErrorMessage(), u"\r\nPaper out\r\nCover open\r\n");

  rig.sim().set_status_bytes(bytes({0x80, 0x80}));
  EXPECT_TRUE(rig.command(0x34));
  EXPECT_FALSE(rig.dev().errorInStatuses());
  EXPECT_TRUE(rig.dev().lastErrorMessage().empty());
}

TEST_P(CustomCommand, EventsFireInOrderOnlyWhileTheSnifferIsActive) {
  std::vector<std::string> events;
  TFiscalDevice& dev = rig.dev();
  dev.OnSendCommand = [&](auto&&...) { events.push_back("send"); };
  dev.OnWait = [&](TFiscalDevice*, std::uint8_t b) { events.push_back("wait " + std::to_string(b)); };
  dev.OnStatusChange = [&](TFiscalDevice*) { events.push_back("status"); };
  dev.OnReceiveAnswer = [&](TFiscalDevice*, bool success, auto&&...) {
    events.push_back(success ? "receive" : "receive failed");
  };
  dev.set_firstCommand(false);

  rig.sim().push_fault(Fault::syn(1, 0));
  ASSERT_TRUE(rig.command(0x35));
  EXPECT_TRUE(events.empty());

  rig.activateSniffer();
  rig.sim().push_fault(Fault::nak());
  rig.sim().push_fault(Fault::syn(1, 0));
  ASSERT_TRUE(rig.command(0x35));
  EXPECT_EQ(events, (std::vector<std::string>{"send", "wait 21", "status", "receive failed",  // refused
                                              "send", "wait 22", "status", "receive"}));
}

// Georgian letters travel as the Cyrillic letters of code page 1251 at the same places.
TEST_P(CustomCommand, CustomCodePageMapsGeorgianText) {
  rig.dev().dd().set_Country(TSCountries::Georgia);
  const std::u16string georgian = u"\u10E5\u10D0\u10E0\u10D7\u10E3\u10DA\u10D8 1";
  std::string wire;
  for (char16_t c : georgian) wire.push_back(c == u' ' || c == u'1' ? char(c) : char(0xE0 + (c - 0x10D0)));
  std::u16string out;
  ASSERT_TRUE(rig.command(0x36, georgian, &out));
  EXPECT_EQ(rig.sim().last_frame()->data, wire);
  EXPECT_EQ(out, u"0\t" + georgian);
  EXPECT_EQ(rig.fields(), (std::vector<std::u16string>{u"0", georgian}));
}

// Command 90 asked without a TAB answers in fields separated by "," and " " as well, with
// no error code first; the separators are taken out again afterwards.
TEST_P(CustomCommand, InfoCommandWithoutTabHasNoErrorField) {
  rig.sim().set_handler([](std::uint16_t, const std::string& data) -> sim::Reply {
    return data.find('\t') == std::string::npos ? "KT-810 X,01.00" : type2_fields(0, {"KT-810 X"});
  });
  ASSERT_TRUE(rig.command(0x5A));
  EXPECT_EQ(rig.code(), 0);
  EXPECT_EQ(rig.fields(), (std::vector<std::u16string>{u"KT-810", u"X", u"01.00"}));
  EXPECT_EQ(rig.dev().delimitersList.items(), std::vector<std::u16string>{u"\t"});

  ASSERT_TRUE(rig.command(0x5A, u"\t"));
  EXPECT_EQ(rig.fields(), (std::vector<std::u16string>{u"0", u"KT-810 X"}));
}

// A handler of the component's own event cannot start another command inside the running
// exchange: refused with -5, nothing sent, and the running exchange is not disturbed.
TEST_P(CustomCommand, CallFromAnEventHandlerIsRefused) {
  rig.activateSniffer();
  ASSERT_TRUE(rig.command(0x4A));
  rig.sim().clear_records();
  std::vector<std::pair<bool, std::int32_t>> nested;
  auto callBack = [&](auto&&...) {
    std::u16string out;
    const bool ok = rig.dev().customCommand(0x38, u"nested", out);
    nested.emplace_back(ok, rig.code());
  };
  rig.dev().OnSendCommand = callBack;
  rig.dev().OnReceiveAnswer = callBack;
  std::u16string out;
  ASSERT_TRUE(rig.command(0x37, u"outer", &out));
  EXPECT_EQ(rig.code(), 0);
  EXPECT_EQ(out, u"0\touter");
  EXPECT_EQ(nested, (std::vector<std::pair<bool, std::int32_t>>{{false, -5}, {false, -5}}));
  EXPECT_EQ(rig.sim().executed_commands(), std::vector<std::uint16_t>{0x37});
  EXPECT_EQ(rig.sim().frame_count(), 1u);
}

// The monitor lock holds for a whole command: two threads' requests and answers never
// interleave, so the frames arrive whole, in the order of their sequence numbers, and each
// thread gets its own answers.
TEST_P(CustomCommand, TwoThreadsTakeTurns) {
  ASSERT_TRUE(rig.command(0x4A));
  rig.sim().clear_records();
  constexpr int kEach = 25;
  auto worker = [&](char id, std::vector<bool>& ok) {
    for (int k = 0; k < kEach; ++k) {
      const std::u16string data = platform::fromAscii(std::string(1, id) + std::to_string(k));
      std::u16string out;
      ok.push_back(rig.dev().customCommand(0x39, data, out) && out == u"0\t" + data);
    }
  };
  std::vector<bool> okA, okB;
  std::thread a(worker, 'A', std::ref(okA));
  std::thread b(worker, 'B', std::ref(okB));
  a.join();
  b.join();
  EXPECT_EQ(okA, std::vector<bool>(kEach, true));
  EXPECT_EQ(okB, std::vector<bool>(kEach, true));
  const auto frames = rig.sim().frames();
  ASSERT_EQ(frames.size(), std::size_t(2 * kEach));
  const std::uint8_t first = frames[0].seq;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_TRUE(frames[i].valid()) << i;
    EXPECT_EQ(frames[i].seq, std::uint8_t(first + i)) << i;
  }
}

// Only a command's final code reaches the error log: the connectors' codes on the way (a
// read time-out of the TCP connector, for one) are kept out of it.
TEST_P(CustomCommand, SilentDeviceWritesOneLogLine) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("varnik-core-log-" + std::to_string(::getpid()) + transportName(GetParam()));
  std::filesystem::remove_all(folder);
  common::TErrContainer& errors = rig.errors();
  errors.set_RaiseMode(false);
  errors.Folders().set_Log(platform::fromUtf8(folder.string()));
  errors.check_FoldersForAccess();
  errors.LogFile().set_FileName(u"errors.txt");
  errors.LogFile().set_LogErrors(true);
  auto lines = [&] {
    std::ifstream in(folder / "errors.txt", std::ios::binary);
    std::vector<std::string> result;
    for (std::string l; std::getline(in, l);) result.push_back(l);
    return result;
  };

  ASSERT_TRUE(rig.command(0x4A));
  rig.sim().set_persistent_fault(Fault::silence());
  EXPECT_FALSE(rig.command(0x3A));
  EXPECT_EQ(rig.code(), -6);
  auto logged = lines();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("[ErrorCode:-6]"), std::string::npos);

  // A client's own call of a connector still reports its code.
  ::setenv("VARNIK_COM48", (folder / "no-such-port").c_str(), 1);
  rig.dev().RS232().closeConnection();
  rig.dev().RS232().set_port(48);
  EXPECT_EQ(rig.dev().RS232().openConnection(), -3);
  logged = lines();
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_NE(logged[1].find("[ErrorCode:-3]"), std::string::npos);
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Transports, CustomCommand, ::testing::Values(Transport::Tcp, Transport::Pty),
                         [](const auto& info) { return std::string(transportName(info.param)); });

// ---------------------------------------------------------------------------------------
// The device information read when a command opens the connection

// The two forms of command 90: the extended one (asked with "#" and a TAB) with ten fields,
// the plain one with eight.
sim::Reply infoDevice(std::uint16_t cmd, const std::string& data) {
  if (cmd != 90) return type2_fields(0, {"answer of " + std::to_string(cmd), data});
  if (data == "#\t") return type2_fields(0, {"DTP", "CCC", "NNNNNN", "DD", "OMV", "OBV", "IBV", "SN", "HV", "BLV"});
  return type2_fields(0, {"KT-810 X", "1.00", "01Jan26", "1200", "ABCD", "0000", "SN0001", "FM0001"});
}

class InfoAfterConnect : public ::testing::TestWithParam<Transport> {
 protected:
  InfoAfterConnect() : rig(GetParam(), TPacketFormat::protocol_Type2) {
    TFiscalDevice& dev = rig.dev();
    dev.add_DefaultDelimiters();
    dev.dd().i90().set_getAfterConnect(true);
    dev.set_ocoecModeOn(true);
    rig.sim().set_handler(infoDevice);
    rig.activateSniffer();
  }
  DeviceRig rig;
};

// Opening in open-on-command mode reads the device information before the command goes
// out; the command still sends its own frame, with the sequence number it was built with.
TEST_P(InfoAfterConnect, CommandKeepsItsFrameAndSequenceNumber) {
  TFiscalDevice& dev = rig.dev();
  dev.set_firstCommand(false);
  const std::uint8_t outerSeq = dev.seqNumber();
  std::vector<std::u16string> sentFrames;
  dev.OnSendCommand = [&](TFiscalDevice*, bool, std::int64_t, const std::u16string&, const std::u16string& header,
                          const std::u16string& data, const std::u16string& footer,
                          auto&&...) { sentFrames.push_back(header + data + footer); };

  std::u16string out;
  ASSERT_TRUE(rig.command(0x31, u"sale", &out));
  EXPECT_EQ(rig.code(), 0);
  EXPECT_EQ(out, u"0\tanswer of 49\tsale");
  EXPECT_EQ(rig.fields(), (std::vector<std::u16string>{u"0", u"answer of 49", u"sale"}));
  EXPECT_EQ(dev.delimitersList.items(), std::vector<std::u16string>{u"\t"});
  EXPECT_FALSE(rig.connector().Active());
  EXPECT_TRUE(dev.ocoecModeOn());

  const auto frames = rig.sim().frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(rig.sim().executed_commands(), (std::vector<std::uint16_t>{90, 90, 0x31}));
  for (const auto& f : frames) EXPECT_TRUE(f.valid());
  EXPECT_EQ(frames[2].seq, outerSeq);
  EXPECT_EQ(frames[2].data, "sale");
  // The outer command's send event shows its own frame.
  ASSERT_EQ(sentFrames.size(), 3u);
  std::u16string expected;
  for (char b : sim::codec::build_request(sim::Format::Type2, outerSeq, 0x31, "sale"))
    common::TFDMisc::putByteToHEX(static_cast<std::uint8_t>(b), expected);
  EXPECT_EQ(sentFrames[2], expected);

  const TI90& info = dev.dd().i90();
  EXPECT_EQ(info.shDTP(), u"DTP");
  EXPECT_EQ(info.shBLV(), u"BLV");
  EXPECT_EQ(info.DeviceName(), u"KT-810 X");
  EXPECT_EQ(info.FiscalMemoryNumber(), u"FM0001");
}

INSTANTIATE_TEST_SUITE_P(Transports, InfoAfterConnect, ::testing::Values(Transport::Tcp, Transport::Pty),
                         [](const auto& info) { return std::string(transportName(info.param)); });

// The component's first command in this mode: the opening status command opens the
// connection, the reading inside it runs its own first status command, and each of the
// outer frames still carries its own sequence number.
TEST(InfoAfterConnectFirst, StatusCommandAndCommandEachKeepTheirFrames) {
  DeviceRig rig(Transport::Pty, TPacketFormat::protocol_Type2);
  TFiscalDevice& dev = rig.dev();
  dev.add_DefaultDelimiters();
  dev.dd().i90().set_getAfterConnect(true);
  dev.set_ocoecModeOn(true);
  rig.sim().set_handler(infoDevice);

  ASSERT_TRUE(rig.command(0x31, u"sale"));
  const auto frames = rig.sim().frames();
  std::vector<std::pair<std::uint16_t, std::uint8_t>> seen;
  for (const auto& f : frames) {
    EXPECT_TRUE(f.valid());
    seen.emplace_back(f.cmd, f.seq);
  }
  // Built in this order: outer 0x4A (0x20), inner 0x4A, 90, 90 (0x21..0x23), the command
  // (0x24), its inner 90, 90 (0x25, 0x26).
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint16_t, std::uint8_t>>{
                      {0x4A, 0x21}, {90, 0x22}, {90, 0x23}, {0x4A, 0x20}, {90, 0x25}, {90, 0x26}, {0x31, 0x24}}));
  EXPECT_EQ(rig.fields(), (std::vector<std::u16string>{u"0", u"answer of 49", u"sale"}));
}

}  // namespace
}  // namespace varnik::device::testing
