#include "device/connectors/rs232_connector.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "device/connectors/connector_test_support.hpp"
#include "support/temp_folder.hpp"
#include "support/pty_pair.hpp"
#include "platform/text.hpp"
#include "simulator/simulator.hpp"

namespace varnik::device {
namespace {

using connector_testing::AlertCapture;
using connector_testing::TestOwner;
using varnik::testing::ScopedEnv;
namespace codec = sim::codec;

constexpr int kPort = 21;

std::u16string hexOf(const std::string& bytes) {
  std::u16string out;
  for (char c : bytes) appendHexByte(out, static_cast<std::uint8_t>(c));
  return out;
}

class Rs232Test : public ::testing::Test {
 protected:
  void SetUp() override {
    path = device.open_pty();
    env = std::make_unique<ScopedEnv>("VARNIK_COM21", path);
    rs.set_port(kPort);
    // The first byte of an answer may take 500 ms; no answer at all ends a read then.
    rs.init_TimeoutValues(100, 0, 500, 100, 1000);
  }
  sim::Simulator device{sim::Format::Type1};
  std::string path;
  std::unique_ptr<ScopedEnv> env;
  TestOwner owner;
  TRS232Connector rs{&owner};
};

TEST_F(Rs232Test, OpenCloseAndTheirCodes) {
  EXPECT_FALSE(rs.Active());
  EXPECT_EQ(rs.handle(), -1);
  EXPECT_EQ(rs.closeConnection(), -1);  // not open
  EXPECT_EQ(owner.code(), 0);

  ASSERT_EQ(rs.openConnection(), 0);
  EXPECT_TRUE(rs.Active());
  EXPECT_NE(rs.handle(), -1);
  EXPECT_EQ(rs.DCB().BaudRate, 115200u);
  EXPECT_EQ(rs.DCB().Flags & 0x7FFFu, 0x81u);
  EXPECT_EQ(rs.DCB().XonLim, 2048);
  EXPECT_EQ(rs.openConnection(), 0);  // already open: nothing happens

  // The port is held: another connector cannot open it.
  TestOwner other;
  TRS232Connector second(&other);
  second.set_port(kPort);
  EXPECT_EQ(second.openConnection(), -3);
  EXPECT_FALSE(second.Active());

  EXPECT_EQ(rs.closeConnection(), 0);
  EXPECT_EQ(owner.code(), 0);
  EXPECT_FALSE(rs.Active());
  EXPECT_EQ(rs.closeConnection(), -1);
  EXPECT_EQ(owner.code(), 0);
  EXPECT_EQ(second.openConnection(), 0);
}

TEST_F(Rs232Test, OperationsOnAClosedPort) {
  EXPECT_EQ(rs.clearIOBuffers(), -3);
  EXPECT_EQ(owner.code(), -3);
  EXPECT_EQ(rs.set_DTRState(true), -3);
  EXPECT_EQ(rs.set_TimeoutValues(1, 2, 3, 4, 5), -3);
  EXPECT_EQ(rs.commTimeouts().ReadTotalTimeoutConstant, 3u);  // stored all the same
  std::uint8_t b = 0;
  std::uint32_t count = 7;
  EXPECT_FALSE(rs.readByte(b, count));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(owner.code(), -10);
  EXPECT_EQ(rs.writeBuffer("x", 1), 0u);
  EXPECT_EQ(owner.code(), -10);
  EXPECT_FALSE(rs.writeByte(1));
}

TEST_F(Rs232Test, APortThatDoesNotExistIsNotOpened) {
  ScopedEnv missing("VARNIK_COM22", "/dev/no-such-port");
  rs.set_port(22);
  EXPECT_EQ(rs.openConnection(), -3);
  EXPECT_EQ(owner.code(), -3);
  EXPECT_FALSE(rs.Active());
}

TEST_F(Rs232Test, OneExchangeOverThePseudoTerminal) {
  device.set_handler([](std::uint16_t, const std::string&) { return sim::Reply("OK"); });
  rs.Sniffer().set_Active(true);
  ASSERT_EQ(rs.openConnection(), 0);
  ASSERT_EQ(rs.clearIOBuffers(), 0);

  const std::string request = codec::build_request(sim::Format::Type1, 0x20, 0x21, "AB");
  ASSERT_EQ(rs.writeBuffer(request.data(), static_cast<std::uint32_t>(request.size())), request.size());
  EXPECT_EQ(owner.code(), 0);

  const std::string expected = codec::build_answer(sim::Format::Type1, 0x20, 0x21, "OK", std::string(6, '\x80'));
  std::string answer;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::uint8_t b = 0;
    std::uint32_t count = 0;
    if (!rs.readByte(b, count)) break;
    ASSERT_EQ(count, 1u);
    answer += static_cast<char>(b);
  }
  EXPECT_EQ(answer, expected);
  EXPECT_EQ(owner.code(), 0);
  EXPECT_EQ(rs.Sniffer().values.cHEX.toDeviceValue, hexOf(request));
  EXPECT_EQ(rs.Sniffer().values.cHEX.fromDeviceValue, hexOf(expected));
  ASSERT_TRUE(device.wait_for_frames(1, std::chrono::milliseconds(2000)));
  EXPECT_EQ(device.last_frame()->data, "AB");
}

TEST_F(Rs232Test, ReadTimeOutBringsNoByteAndNoError) {
  ASSERT_EQ(rs.openConnection(), 0);
  ASSERT_EQ(rs.set_TimeoutValues(0, 0, 50, 0, 1000), 0);
  std::uint8_t b = 0xAA;
  std::uint32_t count = 1;
  EXPECT_FALSE(rs.readByte(b, count));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(owner.code(), 0);
  EXPECT_EQ(rs.readByte(), 0);
  char buf[8];
  EXPECT_EQ(rs.readBuffer(buf, sizeof buf), 0u);
  EXPECT_EQ(owner.code(), 0);
}

TEST_F(Rs232Test, ModemLinesOfAPseudoTerminalAreAccepted) {
  ASSERT_EQ(rs.openConnection(), 0);
  EXPECT_FALSE(rs.dtr_State());
  EXPECT_EQ(rs.set_DTRState(true), 0);
  EXPECT_EQ(rs.set_RTSState(true), 0);
  EXPECT_TRUE(rs.dtr_State());
  EXPECT_TRUE(rs.rts_State());
  owner.type = TCommunicationType::ct_TCPIP;
  EXPECT_EQ(rs.set_DTRState(false), -33019);
  EXPECT_EQ(rs.set_RTSState(false), -33019);
  EXPECT_EQ(rs.set_TimeoutValues(0, 0, 10, 0, 0), -33019);
  EXPECT_TRUE(rs.dtr_State());
}

TEST_F(Rs232Test, WithoutSettingTheLineThePortKeepsWhatTheDriverReports) {
  rs.set_baudRate(9600);
  ASSERT_EQ(rs.openConnection(), 0);
  ASSERT_EQ(rs.closeConnection(), 0);
  rs.set_baudRate(115200);
  rs.set_setDCBInOpenMethod(false);
  ASSERT_EQ(rs.openConnection(), 0);
  EXPECT_EQ(rs.DCB().BaudRate, 9600u);
}

TEST_F(Rs232Test, ALineThatCannotBeSetFailsTheOpenAndIsLogged) {
  test_files::TempFolder log;
  rs.Sniffer().set_logFolder(platform::fromUtf8(log.path.string()));
  rs.Sniffer().set_logFileName(u"rs232");
  rs.Sniffer().set_saveToFile_isOn(true);
  rs.set_baudRate(0);  // the one rate the line refuses (it would hang up)
  EXPECT_EQ(rs.openConnection(), -3);
  EXPECT_FALSE(rs.Active());  // not left open behind the failure

  const std::string lines = test_files::readFile(log.path / "rs232.txt");
  EXPECT_NE(lines.find("SetCommState[GetLastError] = 22\r\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("TBaseCommPort.Open : error setting DCB.\r\n"), std::string::npos);
  EXPECT_NE(lines.find(":DCB.BaudRate = 0\r\n"), std::string::npos);
  EXPECT_NE(lines.find(":DCB.wReserved1 = 0\r\n"), std::string::npos);
}

TEST_F(Rs232Test, DeviceInformationAfterConnect) {
  owner.infoAfterConnect = true;
  owner.infoOk = false;
  EXPECT_EQ(rs.openConnection(), -3);
  EXPECT_EQ(owner.infoCalls, 1);
  ASSERT_EQ(rs.closeConnection(), 0);
  owner.infoOk = true;
  EXPECT_EQ(rs.openConnection(), 0);
  EXPECT_EQ(owner.infoCalls, 2);
}

TEST_F(Rs232Test, RaiseModeTurnsAFailureIntoAnException) {
  owner.errors->set_RaiseMode(true);
  try {
    rs.writeBuffer("x", 1);
    FAIL() << "no exception";
  } catch (const EConnectorError& e) {
    EXPECT_EQ(e.code(), -10);
    EXPECT_EQ(e.message(), owner.errors->LastErrorMessage());
  }
  EXPECT_EQ(rs.closeConnection(), -1);  // code 0: no exception
}

TEST_F(Rs232Test, AssignCopiesTheSettings) {
  rs.set_baudRate(9600);
  rs.set_parity(2);
  rs.set_exitByTimeValue(777);
  rs.set_setRTSToFalseInOpenComPort(false);
  TestOwner other;
  TRS232Connector copy(&other);
  copy.Assign(rs);
  EXPECT_EQ(copy.baudRate(), 9600);
  EXPECT_EQ(copy.parity(), 2);
  EXPECT_EQ(copy.port(), kPort);
  EXPECT_EQ(copy.exitByTimeValue(), 777u);
  EXPECT_FALSE(copy.setRTSToFalseInOpenComPort());
  EXPECT_EQ(copy.commTimeouts().ReadTotalTimeoutConstant, 500u);
}

TEST(ConnectorGuard, MissingContainerOrUtilityRefusesEveryOperation) {
  TestOwner owner;
  TRS232Connector rs(&owner);
  const std::pair<const char*, std::function<std::int32_t()>> operations[] = {
      {"open", [&] { return rs.openConnection(); }},  {"close", [&] { return rs.closeConnection(); }},
      {"clear", [&] { return rs.clearIOBuffers(); }}, {"dtr", [&] { return rs.set_DTRState(true); }},
      {"rts", [&] { return rs.set_RTSState(true); }}, {"timeouts", [&] { return rs.set_TimeoutValues(1, 1, 1, 1, 1); }},
  };
  for (const auto& [name, op] : operations) {
    SCOPED_TRACE(name);
    {
      AlertCapture alerts;
      owner.withErrors = false;
      EXPECT_EQ(op(), -33017);
      ASSERT_EQ(alerts.texts.size(), 1u);
      EXPECT_EQ(alerts.texts[0], connector_testing::kNoContainerText);
    }
    {
      AlertCapture alerts;
      owner.withErrors = true;
      owner.withMisc = false;
      EXPECT_EQ(op(), -33016);
      EXPECT_EQ(owner.code(), -33016);
      ASSERT_EQ(alerts.texts.size(), 1u);
      EXPECT_EQ(alerts.texts[0], owner.errors->LastErrorMessage());
      owner.withMisc = true;
    }
  }
  AlertCapture alerts;
  owner.withErrors = false;
  std::uint8_t b = 0;
  std::uint32_t count = 0;
  EXPECT_FALSE(rs.readByte(b, count));
  EXPECT_EQ(rs.writeBuffer("x", 1), 0u);
  EXPECT_EQ(alerts.texts.size(), 2u);
}

}  // namespace
}  // namespace varnik::device
