// VARNIK_FBH21 against the device simulator over a pseudo-terminal and loopback TCP: opening
// (model recognition and reconnection, an unknown device, a port that cannot open, a second
// opening), the two command members with their input rules, codes and events, scripts, and
// the status bits the device sets.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "fbh21_rig.hpp"

namespace varnik::server::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Drives a VARNIK_FBH21 object by member name through Fbh21Rig and compares three records: what a
// call returned, what the simulator received and what events the host recorded. The suite is run
// once over a pseudo-terminal and once over loopback TCP, with a new rig for each test. The rig
// points the object at the simulator but leaves it closed, so a test opens it itself. Requests and
// events pile up across calls, so a test that needs an exact list clears them after the opening or
// allows for the earlier ones.
class Fbh21Connection : public ::testing::TestWithParam<Transport> {
 protected:
  Fbh21Connection() : rig(GetParam()) {}
  std::int32_t open() { return rig.callInt("open_Connection"); }
  // Takes the numbers from a copy made under the rig's lock, because the simulator's handler adds
  // requests from another thread.
  std::vector<std::uint16_t> commands() {
    std::vector<std::uint16_t> c;
    for (const auto& r : rig.received()) c.push_back(r.cmd);
    return c;
  }
  // The rig points VARNIK_COMMON_APPDATA at its app folder, so the settings land there. A missing
  // file reads as an empty string and fails the search instead of stopping the test.
  std::string settingsFile() {
    std::ifstream in(rig.root() / "app" / "ZER_UZE" / "Settings" / "settings.ini");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  Fbh21Rig rig;
};

TEST_P(Fbh21Connection, OpeningReadsStatusAndDeviceInformationAndAnnouncesItselfOnce) {
  ASSERT_EQ(open(), 0);
  const auto sent = commands();
  // The number of requests between the first and the last is left open; what counts is that status
  // (74) comes first and identification (90) last.
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent.front(), 74);
  EXPECT_EQ(sent.back(), 90);
  EXPECT_EQ(rig.received().back().data, "1\t");
  EXPECT_EQ(at<std::u16string>(rig.call("device_Model_Name")), u"KT-810X");
  EXPECT_EQ(at<std::u16string>(rig.call("device_Number_Serial")), u"SN000123");
  EXPECT_EQ(at<std::u16string>(rig.call("device_Number_FMemory")), u"FM000456");
  // The device sends the date and the time as two fields, "01.12.2026" and "10:30"; the property
  // joins them with a space.
  EXPECT_EQ(at<std::u16string>(rig.call("device_Firmware_Date")), u"01.12.2026 10:30");
  EXPECT_EQ(at<std::int32_t>(rig.call("device_Model")), 3);
  EXPECT_EQ(at<std::int32_t>(rig.call("device_Type")), 2);
  EXPECT_EQ(at<std::int32_t>(rig.call("type_PackagedMessage")), 2);
  EXPECT_EQ(at<std::int32_t>(rig.call("count_StatusBytes")), 8);
  EXPECT_EQ(at<std::u16string>(rig.call("device_DistributorCode")), u"Ostrel Ltd.");
  // The commands of the opening are no traffic events (their status is); the opening
  // announces itself.
  EXPECT_EQ(rig.events(), std::vector<std::string>{"OnAfterOpenConnection"});
  // The status event comes before the announcement, since the first answer already carries status
  // bytes.
  EXPECT_EQ(rig.events(true).front(), "OnStatusChange");
  EXPECT_NE(settingsFile().find("Model_Index=3"), std::string::npos);

  const std::size_t frames = rig.sim().frame_count();
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(rig.sim().frame_count(), frames) << "a second opening sends nothing";
  // The list still runs from the first opening, so one entry means the second opening fired
  // nothing.
  EXPECT_EQ(rig.events().size(), 1u);

  ASSERT_EQ(rig.callInt("CLOSE_CONNECTION"), 0);
  EXPECT_EQ(rig.events().back(), "OnAfterCloseConnection");
  // Once closed, a command is refused with the not-connected code instead of reopening the port.
  EXPECT_EQ(rig.callInt("execute_Command_01", {std::int32_t{48}, std::u16string(u"x"), std::u16string()}), -33022);
}

TEST_P(Fbh21Connection, AnotherKnownModelIsTakenAndTheConnectionOpenedAgain) {
  rig.set_deviceName("mr-230x");  // the name is compared without regard to case
  ASSERT_EQ(open(), 0);
  const auto sent = commands();
  // The first identification finds a model other than the one set; the object takes it over, opens
  // again and identifies the device once more, which makes two requests 90.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 90), 2) << "identified twice";
  // Two accepted sockets prove a real close and reopen. The pseudo-terminal run has no such count
  // and relies on the requests alone.
  if (GetParam() == Transport::Tcp) {
    EXPECT_EQ(rig.sim().tcp_connections(), 2u);
  }
  EXPECT_EQ(at<std::int32_t>(rig.call("device_Model")), 1);
  EXPECT_EQ(at<std::int32_t>(rig.call("device_Type")), 1) << "the cash register's model component";
  EXPECT_EQ(rig.events(), std::vector<std::string>{"OnAfterOpenConnection"}) << "no close event inside the opening";
  // The model found is also saved, so the settings file names it after the opening.
  EXPECT_NE(settingsFile().find("Model_Index=1"), std::string::npos);
}

TEST_P(Fbh21Connection, AnUnknownDeviceLeavesThePortClosedAndFree) {
  rig.set_deviceName("XY-100");
  EXPECT_EQ(open(), -33025);
  EXPECT_EQ(rig.callInt("lastError_Code"), -33025);
  EXPECT_FALSE(at<bool>(rig.call("connected_ToDevice")));
  // Asks both connectors directly, since connected_ToDevice alone would not show a port left open
  // behind a closed state.
  EXPECT_FALSE(rig.dm().FiscalDevice1.RS232().Active() || rig.dm().FiscalDevice1.TCPIP().Active());
  EXPECT_TRUE(rig.events().empty());
  // The port is free at once: another object opens it.
  rig.set_deviceName("KT-810X");
  RecordingHost otherHost;
  // The second object has its own host, so its opening event does not mix into the first object's
  // list checked below.
  auto other = rig.another(otherHost);
  EXPECT_EQ(at<std::int32_t>(platform::automation::call(*other, "open_Connection")), 0);
  // After the failure the opening mark is gone: closing and settings are announced again.
  rig.callInt("set_TrackingMode_RowLimit", {std::int32_t{200}});
  EXPECT_EQ(rig.events(), std::vector<std::string>{"OnAfterChangeSettings"});
}

TEST_P(Fbh21Connection, APortThatCannotOpenIsTriedThreeTimes) {
  if (GetParam() == Transport::Tcp) {
    // The port was bound a moment ago and released, so the connect is refused at once instead of
    // running into a timeout.
    ASSERT_EQ(rig.callInt("set_TCPIP", {std::u16string(u"127.0.0.1"), refusedLoopbackPort()}), 0);
  } else {
    ::setenv("VARNIK_COM62", (rig.root() / "no-such-tty").c_str(), 1);
    // COM 62 is mapped to a path that does not exist, so opening the terminal fails immediately.
    ASSERT_EQ(rig.callInt("set_RS232", {std::int32_t{62}, std::int32_t{115200}}), 0);
  }
  const auto t0 = Clock::now();
  EXPECT_EQ(open(), -33022);
  const auto took = Clock::now() - t0;
  // Three pauses make 300 ms; the bound is 10 ms lower to allow for timer rounding. Two attempts
  // would take about 200 ms and fail here.
  EXPECT_GE(took, 290ms) << "a pause of 100 ms after each of three attempts";
  EXPECT_LT(took, 2s);
  EXPECT_EQ(rig.callInt("lastError_Code"), -33022);
}

// A TCP port the settings file holds outside 16 bits opens nothing and says so.
TEST_P(Fbh21Connection, ATcpPortOutsideSixteenBitsIsToldAtOpen) {
  // Written straight into the settings, past set_TCPIP, as a loaded file could do. Setting the
  // protocol makes the pseudo-terminal run take the TCP path too.
  rig.dm().settings().TransportProtocol = TTransportProtocol::ctc_TCPIP;
  // Cut to 16 bits, 70000 would become 4464, a valid port of something else, so the range has to
  // be checked before narrowing.
  rig.dm().settings().TCPIP_Port = 70000;
  rig.host().clear();
  EXPECT_EQ(open(), -33022);
  const std::u16string message = u"Device not connected: TCPIP_Port 70000 is outside 0..65535";
  EXPECT_EQ(at<std::u16string>(rig.call("lastError_Message")), message);
  ASSERT_EQ(rig.events(), std::vector<std::string>{"OnError"});
  EXPECT_EQ(std::get<std::u16string>(rig.host().fired().back().args.at(1)), message);
}

TEST_P(Fbh21Connection, CommandInputReachesTheDeviceByTheRules) {
  ASSERT_EQ(open(), 0);
  // The last row guards the order of decoding: 5C and 6E become a backslash and an "n", and that
  // pair must not then be taken for the written escape \n and turned into a line feed.
  struct Case {
    std::u16string input;
    std::string sent;
  } cases[] = {
      {u"", ""},
      {u"1", "1\t"},
      {u"1\t", "1\t"},
      {u"1\\t", "1\t"},
      {u"A[LF]B\\n", "A\nB\n\t"},
      {u"\u010D\u0107", "\xE8\xE6\t"},  // code page 1250
      {u"[1B$5C6E]", "\x1B$\\n\t"},     // a printer escape's bytes stay
  };
  rig.set_answer(48, sim::type2_fields(0, {"OK"}));
  for (const Case& c : cases) {
    rig.clearReceived();
    // The third argument is passed in and out: position 0 of the reply is the result code,
    // position 1 the answer, which replaces "old".
    const CallOutcome r = rig.call("execute_Command_01", {std::int32_t{48}, c.input, std::u16string(u"old")});
    EXPECT_EQ(at<std::int32_t>(r), 0);
    EXPECT_EQ(at<std::u16string>(r, 1), u"0\tOK");
    ASSERT_EQ(rig.received().size(), 1u);
    EXPECT_EQ(rig.received()[0].data, c.sent) << platform::toUtf8(c.input);
  }
  EXPECT_EQ(at<std::u16string>(rig.call("last_Answer")), u"0\tOK");
  // The list form puts each tab-separated field on a line of its own, so "0\tOK" becomes two
  // lines, both ended by CR LF.
  EXPECT_EQ(at<std::u16string>(rig.call("last_AnswerList")), u"0\r\nOK\r\n");
  // This member returns the answer itself, so a caller learns the code from lastError_Code.
  EXPECT_EQ(at<std::u16string>(rig.call("execute_Command_02", {std::int32_t{48}, std::u16string(u"2")})), u"0\tOK");
  EXPECT_EQ(rig.received().back().data, "2\t");
  EXPECT_EQ(rig.callInt("lastError_Code"), 0);
}

TEST_P(Fbh21Connection, TheDevicesCodeIsTheResultAndTheReportCarriesItsText) {
  ASSERT_EQ(open(), 0);
  rig.host().clear();
  rig.set_answer(49, sim::type2_fields(-111031));
  EXPECT_EQ(rig.callInt("execute_Command_01", {std::int32_t{49}, std::u16string(u"x"), std::u16string()}), -111031);
  EXPECT_EQ(rig.callInt("lastError_Code"), -111031);
  const auto fired = rig.host().fired();
  ASSERT_FALSE(fired.empty());
  // The error comes last, after the traffic events of the same command, hence back() and not
  // front().
  EXPECT_EQ(fired.back().event, "OnError");
  EXPECT_EQ(std::get<std::int32_t>(fired.back().args[0]), -111031);
  const std::u16string message = std::get<std::u16string>(fired.back().args[1]);
  // The event, the lookup by code and lastError_Message must agree on one text for the device's
  // code.
  EXPECT_EQ(message, at<std::u16string>(rig.call("get_ErrorMessageByCode", {std::int32_t{-111031}})));
  EXPECT_EQ(message, at<std::u16string>(rig.call("lastError_Message")));

  rig.host().clear();
  // A refusal is still an answer: the text holds the device's code, unlike a command that was not
  // sent, which gives an empty string.
  EXPECT_EQ(at<std::u16string>(rig.call("execute_Command_02", {std::int32_t{49}, std::u16string(u"x")})), u"-111031");
  EXPECT_EQ(rig.callInt("lastError_Code"), -111031);
  EXPECT_EQ(rig.events(true),
            (std::vector<std::string>{"OnSendCommand", "OnStatusChange", "OnReceiveAnswer", "OnError"}));
}

// A number the frame cannot carry is an invalid parameter, as oversized data is.
TEST_P(Fbh21Connection, ACommandNumberOutsideSixteenBitsIsAnInvalidParameterAndSendsNothing) {
  ASSERT_EQ(open(), 0);
  rig.host().clear();
  const std::size_t frames = rig.sim().frame_count();
  // The first value would become 48, a working command, if cut to 16 bits, and -1 would become
  // 65535. Both must be refused before the number is narrowed.
  for (std::int32_t command : {65536 + 48, 70000, -1}) {
    EXPECT_EQ(rig.callInt("execute_Command_01", {command, std::u16string(u"x"), std::u16string()}), -9);
    EXPECT_EQ(rig.callInt("lastError_Code"), -9);
    EXPECT_EQ(at<std::u16string>(rig.call("lastError_Message")), u"Invalid parameter.");
    EXPECT_EQ(at<std::u16string>(rig.call("execute_Command_02", {command, std::u16string(u"x")})), u"");
    EXPECT_EQ(rig.callInt("lastError_Code"), -9);
  }
  EXPECT_EQ(rig.sim().frame_count(), frames);
  // Three numbers through two members make six errors, and no OnSendCommand among them shows that
  // nothing reached the line.
  EXPECT_EQ(rig.events(), (std::vector<std::string>(6, "OnError")));
  EXPECT_EQ(std::get<std::int32_t>(rig.host().fired().back().args.at(0)), -9);
}

TEST_P(Fbh21Connection, TrafficEventsComeInOrderWithTheFrameTexts) {
  ASSERT_EQ(open(), 0);
  rig.host().clear();
  // The simulator sends two SYN bytes ahead of the answer to command 48, and each one surfaces as
  // an OnWait event.
  rig.sim().push_fault(sim::Fault::syn(2, 20).for_command(48));
  ASSERT_EQ(rig.callInt("execute_Command_01", {std::int32_t{48}, std::u16string(u"1"), std::u16string()}), 0);
  EXPECT_EQ(rig.events(true),
            (std::vector<std::string>{"OnSendCommand", "OnWait", "OnWait", "OnStatusChange", "OnReceiveAnswer"}));
  const auto fired = rig.host().fired();
  // 22 is the SYN character, 16 in hex; the event passes on the byte received.
  EXPECT_EQ(std::get<std::uint8_t>(fired[1].args[0]), 22);
  ASSERT_EQ(fired[0].args.size(), 7u);
  for (const auto& v : fired[0].args) EXPECT_FALSE(std::get<std::u16string>(v).empty());
  // Argument 4 is the data part in hex, where the character '1' is 31.
  EXPECT_NE(std::get<std::u16string>(fired[0].args[4]).find(u"31"), std::u16string::npos) << "the data '1' in hex";
}

TEST_P(Fbh21Connection, AClosedConnectorGivesMinusTenWithItsOwnText) {
  ASSERT_EQ(open(), 0);
  rig.host().clear();
  // Closes the connector underneath the object, which still takes itself for connected. That is
  // why the next command gives -10 and not -33022.
  device::TFiscalDevice& d = rig.dm().FiscalDevice1;
  if (GetParam() == Transport::Tcp)
    d.TCPIP().closeConnection();
  else
    d.RS232().closeConnection();
  EXPECT_EQ(rig.callInt("execute_Command_01", {std::int32_t{48}, std::u16string(u"x"), std::u16string()}), -10);
  EXPECT_EQ(rig.callInt("lastError_Code"), -10);
  const auto fired = rig.host().fired();
  // The single event is the error: the command failed before a frame went out, so no OnSendCommand
  // was fired.
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(std::get<std::u16string>(fired[0].args[1]),
            at<std::u16string>(rig.call("get_ErrorMessageByCode", {std::int32_t{-10}})));
  EXPECT_EQ(rig.callInt("execute_Script", {std::u16string(u"56")}), -10);
  // The link test finds the port closed.
  EXPECT_FALSE(at<bool>(rig.call("connected_ToDevice")));
  // The link test has just marked the object as disconnected, so the same command now gives
  // -33022. Moving this call above the test would change the expected code.
  EXPECT_EQ(rig.callInt("execute_Command_01", {std::int32_t{48}, std::u16string(u"x"), std::u16string()}), -33022);
}

TEST_P(Fbh21Connection, AReceiptScriptReportsEveryRow) {
  ASSERT_EQ(open(), 0);
  rig.host().clear();
  rig.clearReceived();
  // Mixes the three ways to write a tab: a real one, \t and [tab]. The number before the first
  // comma is the command; the row "56" has no comma, so its data stays empty and gets no closing
  // tab.
  const std::u16string receipt = u"48,1\t0000\t1\n49,Bread\\t1\\t1.00\n53,0[tab]1.00\n56";
  ASSERT_EQ(rig.callInt("execute_Script", {receipt}), 0);
  std::vector<std::pair<std::uint16_t, std::string>> sent;
  for (const auto& r : rig.received()) sent.emplace_back(r.cmd, r.data);
  EXPECT_EQ(sent, (std::vector<std::pair<std::uint16_t, std::string>>{
                      {48, "1\t0000\t1\t"}, {49, "Bread\t1\t1.00\t"}, {53, "0\t1.00\t"}, {56, ""}}));
  std::vector<std::int32_t> rows;
  for (const auto& f : rig.host().fired())
    if (f.event == "OnScriptRowExecute") rows.push_back(std::get<std::int32_t>(f.args[0]));
  EXPECT_EQ(rows.size(), 4u);
  // Events of the commands lie between these two, so the names at the ends are checked rather than
  // the whole list.
  const auto names = rig.events();
  EXPECT_EQ(names.front(), "OnBeforeScriptExecute");
  EXPECT_EQ(names.back(), "OnAfterScriptExecute");
  EXPECT_EQ(rig.callInt("execute_Script", {std::u16string()}), -33009);
  EXPECT_EQ(rig.callInt("lastError_Code"), -33009);
}

// A script that switches the stop off goes on past a failing command, and still fails: the
// member's result and the last error are the failing command's code.
TEST_P(Fbh21Connection, AScriptGoingOnPastAFailingCommandGivesItsCode) {
  ASSERT_EQ(open(), 0);
  rig.set_answer(98, sim::type2_fields(-111031));
  rig.clearReceived();
  EXPECT_EQ(rig.callInt("execute_Script", {std::u16string(u"stop_after_error:false\n98,X\n49,A")}), -111031);
  EXPECT_EQ(rig.callInt("lastError_Code"), -111031);
  EXPECT_EQ(commands(), (std::vector<std::uint16_t>{98, 49}));
  // The next script stops at its failing command again: the switch is the script's own.
  EXPECT_EQ(rig.callInt("execute_Script", {std::u16string(u"98,X\n49,A")}), -111031);
  // The list continues from the previous script: the added 98 without a 49 after it shows that the
  // row behind the failure was not sent.
  EXPECT_EQ(commands(), (std::vector<std::uint16_t>{98, 49, 98}));
  // A later script without a failure clears the code the earlier ones left in lastError_Code.
  ASSERT_EQ(rig.callInt("execute_Script", {std::u16string(u"stop_after_error:false\n49,A")}), 0);
  EXPECT_EQ(rig.callInt("lastError_Code"), 0);
}

TEST_P(Fbh21Connection, StatusBitsFollowTheDeviceWhileConnected) {
  // The information bits of bytes 2 and 5, which no model counts as an error.
  rig.sim().set_status(2, 0x80 | 0x08);  // fiscal receipt open
  rig.sim().set_status(5, 0x80 | 0x08);  // fiscalized
  EXPECT_FALSE(at<bool>(rig.call("iSBit_Receipt_Fiscal"))) << "false while not connected";
  ASSERT_EQ(open(), 0);
  EXPECT_TRUE(at<bool>(rig.call("iSBit_Receipt_Fiscal")));
  EXPECT_TRUE(at<bool>(rig.call("iSBit_Device_Fiscalized")));
  EXPECT_FALSE(at<bool>(rig.call("iSBit_Receipt_Nonfiscal")));
  EXPECT_FALSE(at<bool>(rig.call("eSBit_EndOfPaper")));
  // Takes the byte and the bit, counted from 0: bit 3 of byte 2 is the mask 0x08 set above.
  EXPECT_TRUE(at<bool>(rig.call("get_SBit_State", {std::uint8_t{2}, std::uint8_t{3}})));
  rig.sim().set_status(2, 0x80 | 0x02);  // near paper end
  // Changing the simulator's status is not seen by itself; the object learns it from the status
  // bytes in the next answer.
  ASSERT_EQ(rig.callInt("execute_Command_01", {std::int32_t{48}, std::u16string(), std::u16string()}), 0);
  EXPECT_TRUE(at<bool>(rig.call("iSBit_Near_PaperEnd")));
  EXPECT_FALSE(at<bool>(rig.call("iSBit_Receipt_Fiscal")));
  ASSERT_EQ(rig.callInt("CLOSE_CONNECTION"), 0);
  EXPECT_FALSE(at<bool>(rig.call("iSBit_Near_PaperEnd"))) << "false once closed";
  EXPECT_TRUE(at<bool>(rig.call("get_SBit_State", {std::uint8_t{2}, std::uint8_t{1}}))) << "the functions still read";
}

TEST_P(Fbh21Connection, EveryStatusBitPropertyReadsItsOwnBit) {
  // Byte and bit are counted from 0, so {5, 4} is sent as 0x80 | 0x10 = 0x90 in byte 5.
  struct Bit {
    const char* property;
    int byte, bit;
  } const bits[] = {
      {"eSBit_GeneralError_Sharp", 0, 5},
      {"eSBit_CoverIsOpened", 0, 6},
      {"eSBit_PrintingMechanism", 0, 4},
      {"eSBit_CommandCodeIsInvalid", 0, 1},
      {"eSBit_SyntaxError", 0, 0},
      {"eSBit_CommandNotPermitted", 1, 1},
      {"eSBit_Overflow", 1, 0},
      {"eSBit_EJIsFull", 2, 2},
      {"eSBit_EndOfPaper", 2, 0},
      {"eSBit_FM_NotAccess", 4, 0},
      {"eSBit_FM_Full", 4, 4},
      {"eSBit_FM_NotFound", 4, 6},
      {"eSBit_GeneralError_Star", 4, 5},
      {"iSBit_No_ClientDisplay", 0, 3},
      {"iSBit_ClockIsNotSynchronized", 0, 2},
      {"iSBit_Receipt_Nonfiscal", 2, 5},
      {"iSBit_24Hours", 1, 2},
      {"iSBit_EJ_NearlyFull", 2, 4},
      {"iSBit_Receipt_Fiscal", 2, 3},
      {"iSBit_Near_PaperEnd", 2, 1},
      {"iSBit_LessThan_60_Reports", 4, 3},
      {"iSBit_Number_SFM_Set", 4, 2},
      {"iSBit_Number_Tax_Set", 4, 1},
      {"iSBit_VAT_Set", 5, 4},
      {"iSBit_Device_Fiscalized", 5, 3},
      {"iSBit_FM_Formated", 5, 1},
  };
  ASSERT_EQ(open(), 0);
  for (const Bit& set : bits) {
    rig.sim().set_status(static_cast<std::size_t>(set.byte), static_cast<std::uint8_t>(0x80 | (1 << set.bit)));
    // The answer brings the status bytes; an error bit fails the command, the bits are read all the same.
    rig.callInt("execute_Command_01", {std::int32_t{48}, std::u16string(), std::u16string()});
    // The comparison is by address, so both loops must refer into the same array; copies of the
    // rows would make it false throughout. Reading the whole table for each set bit also catches
    // two properties sharing one bit.
    for (const Bit& b : bits)
      EXPECT_EQ(at<bool>(rig.call(b.property)), &b == &set) << set.property << " set, " << b.property << " read";
    // Puts the byte back, or the bit would still be set when a row for another byte is tried.
    rig.sim().set_status(static_cast<std::size_t>(set.byte), 0x80);
  }
}

TEST_P(Fbh21Connection, TheLinkTestAsksTheDeviceWhenSetTo) {
  ASSERT_EQ(open(), 0);
  EXPECT_TRUE(at<bool>(rig.call("connected_ToDevice")));
  rig.call("put_read_TimeOutValue", {std::uint16_t{1000}});
  rig.call("put_checkDeviceStatusOnCheckConnection", {true});
  rig.clearReceived();
  EXPECT_TRUE(at<bool>(rig.call("connected_ToDevice")));
  // With the check switched on, one link test costs exactly one status request.
  ASSERT_EQ(rig.received().size(), 1u);
  EXPECT_EQ(rig.received()[0].cmd, 74);
  // A device that stops answering: the port is open, the link is not.
  rig.sim().set_persistent_fault(sim::Fault::silence());
  EXPECT_FALSE(at<bool>(rig.call("connected_ToDevice")));
  // The device answers again from here, so the -33022 below comes from the state the failed link
  // test left behind, not from silence.
  rig.sim().clear_faults();
  EXPECT_EQ(rig.callInt("lastError_Code"), -33022);
  EXPECT_EQ(rig.callInt("execute_Command_01", {std::int32_t{48}, std::u16string(u"x"), std::u16string()}), -33022);
}

// The parameterized tests run through this line; transportName makes the transport readable in the
// test names.
INSTANTIATE_TEST_SUITE_P(Transports, Fbh21Connection, ::testing::Values(Transport::Pty, Transport::Tcp), transportName);

}  // namespace
}  // namespace varnik::server::testing
