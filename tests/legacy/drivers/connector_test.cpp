// The transport of the older drivers over a real pseudo-terminal and loopback TCP: open
// codes, set-up failures, byte reads and the failure texts.
#include "legacy/drivers/connector.hpp"

#include <gtest/gtest.h>
#include <termios.h>

#include <regex>

#include "legacy_rig.hpp"
#include "support/pty_pair.hpp"

namespace varnik::legacy::testing {
namespace {

using varnik::testing::PtyPair;
using varnik::testing::ScopedEnv;

constexpr int kPort = 62;
const std::string kPortVar = "VARNIK_COM" + std::to_string(kPort);

std::unique_ptr<TConnector> onPort(std::int32_t baud = 9600) {
  auto c = std::make_unique<TConnector>(kPort, baud, 0, 0, 8);
  c->INIT_TIMEOUTS(0, 0, kReadMs, 0, 50);
  return c;
}

TEST(Connector, OpenGivesTheCodeOfItsTransport) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  sim::Simulator sim;
  const std::uint16_t live = sim.listen_tcp();
  struct Case {
    const char* name;
    TCOMUNICATION_TYPE type;
    const char* device;  // the port's device, or none
    int tcpPort;         // -1: no TCP holder
    std::int32_t code;
  };
  const Case cases[] = {
      {"Serial", TCOMUNICATION_TYPE::ct_RS232, "pty", -1, 0},
      {"SerialOnTheLineType", TCOMUNICATION_TYPE::ct_LINEARS, "pty", -1, 0},
      {"NoSuchPort", TCOMUNICATION_TYPE::ct_RS232, "/dev/varnik-no-such-port", -1, -3},
      {"Tcp", TCOMUNICATION_TYPE::ct_TCPIP, nullptr, live, 0},
      {"TcpRefused", TCOMUNICATION_TYPE::ct_TCPIP, nullptr, 1, -46},
      {"TcpWithoutHolder", TCOMUNICATION_TYPE::ct_TCPIP, nullptr, -1, -100},
      {"Unknown", TCOMUNICATION_TYPE::ct_Unknown, nullptr, -1, -1},
      {"Bluetooth", TCOMUNICATION_TYPE::ct_BLUETOOTH, nullptr, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv env(kPortVar.c_str(), c.device == nullptr              ? ""
                                    : c.device == std::string("pty") ? pty.slavePath()
                                                                     : c.device);
    TempFolder logs;
    auto con = onPort();
    con->set_LogFolder(logs.wide());
    con->fDebugMode = true;
    con->COMUNICATION_TYPE = c.type;
    if (c.tcpPort >= 0) con->CREATE_TCP(u"127.0.0.1", c.tcpPort);
    EXPECT_EQ(con->Open(), c.code);
    EXPECT_EQ(con->Active(), c.code == 0);
    if (c.code == 0) {
      EXPECT_EQ(con->Open(), 0);  // already open: nothing changes
      con->Close();
      EXPECT_FALSE(con->Active());
      con->Close();
    }
    if (c.code == -3) {
      const auto lines = logs.lines("connectorLog.txt");
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_TRUE(lines[0].ends_with("]: TConnector.Open : error openning.")) << lines[0];
      EXPECT_TRUE(lines[1].ends_with("]: CONNECTOR.OPEN_THIS_RS:Error openning.")) << lines[1];
      EXPECT_EQ(con->Handle(), -1);
    }
  }
}

TEST(Connector, APortThatCannotBeSetUpIsClosedAgain) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  ScopedEnv env(kPortVar.c_str(), pty.slavePath());
  struct Case {
    std::int32_t baud;
    std::int32_t code;
  };
  for (const Case& c : {Case{0, -5}, Case{-1, -4}}) {
    auto con = onPort(c.baud);
    EXPECT_EQ(con->Open(), c.code);
    EXPECT_FALSE(con->Active());
    EXPECT_EQ(con->Open(), c.code) << "a port never set up is not taken as open";
    // With the service mode the port keeps the line it had and only takes the time-outs.
    con->SET_TIMEOUTS(0, 0, 5, 0, 5);
    con->SERVICE_MODE = true;
    ASSERT_EQ(con->Open(), 0);
    EXPECT_NE(con->DCB.baudRate, std::uint32_t(c.baud));
    EXPECT_EQ(con->CommTimeouts().ReadTotalTimeoutConstant, 5u);
  }
  // The lock of a destroyed connector is gone: the port opens again.
  EXPECT_EQ(onPort()->Open(), 0);
}

TEST(Connector, OpensAtRatesWithoutATermiosConstant) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  ScopedEnv env(kPortVar.c_str(), pty.slavePath());
  for (const std::int32_t baud : {14400, 56000, 128000, 256000}) {
    SCOPED_TRACE(baud);
    ASSERT_EQ(onPort(baud)->Open(), 0);
    // The line keeps the rate: a connector in the service mode reads it back.
    auto reader = onPort();
    reader->SERVICE_MODE = true;
    ASSERT_EQ(reader->Open(), 0);
    EXPECT_EQ(reader->DCB.baudRate, std::uint32_t(baud));
  }
}

TEST(Connector, ByteReadsAddTheirHexAndFailuresRaiseTheirTexts) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  ScopedEnv env(kPortVar.c_str(), pty.slavePath());
  TempFolder logs;
  auto con = onPort();
  con->set_LogFolder(logs.wide());
  con->fDebugMode = true;

  // Closed: nothing read, nothing raised, nothing written.
  EXPECT_EQ(con->readByte(), 0);
  EXPECT_EQ(con->tmpHEX_ANSWER, u"");
  EXPECT_FALSE(con->WriteByte(0x41));
  EXPECT_THROW(con->WriteBuffer(reinterpret_cast<const std::uint8_t*>("x"), 1), EConnectorError);

  ASSERT_EQ(con->Open(), 0);
  ASSERT_TRUE(pty.send(bytes({0x1F, 0x02})));
  EXPECT_EQ(con->readByte(), 0x1F);
  EXPECT_EQ(con->tmpHEX_ANSWER, u"1F ");
  std::uint8_t b = 0;
  std::uint32_t count = 0;
  EXPECT_TRUE(con->readByte(b, count));
  EXPECT_EQ(b, 0x02);
  EXPECT_EQ(count, 1u);
  try {
    con->readByte();
    ADD_FAILURE() << "a read that timed out must raise";
  } catch (const EConnectorError& e) {
    EXPECT_STREQ(e.what(), "Error reading byte.");
  }
  EXPECT_TRUE(con->WriteByte(0x41));
  EXPECT_EQ(pty.receive(1), "A");
  con->SET_DTR(true);
  con->SET_RTS(false);

  // Nobody reads the other side: a large write runs into its time-out.
  const std::vector<std::uint8_t> big(1 << 20, 0x55);
  try {
    con->WriteBuffer(big.data(), std::uint32_t(big.size()));
    ADD_FAILURE() << "a short write must raise";
  } catch (const EConnectorError& e) {
    std::cmatch m;
    ASSERT_TRUE(
        std::regex_match(e.what(), m, std::regex(R"(TConnector\.WriteBuffer: cWrite=(\d+) trgtLength=1048576)")))
        << e.what();
    EXPECT_LT(std::stoul(m[1]), big.size());
  }
  con->Clear();
  const auto lines = logs.lines("connectorLog.txt");
  const char* expected[] = {"]: TConnector.writeByteRS232: not active", "]: TConnector.WriteBuffer : not active",
                            "]: TBaseCommPort.ReadByte: Error reading byte.", "]: TConnector.WriteBuffer: cWrite="};
  ASSERT_EQ(lines.size(), std::size(expected));
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << lines[i];
}

TEST(Connector, TcpBuffersAreReadWholeOrRaise) {
  sim::Simulator sim;
  sim.set_raw_answer("0123456789");
  TConnector con(0, 0, 0, 0, 8);
  con.COMUNICATION_TYPE = TCOMUNICATION_TYPE::ct_TCPIP;
  con.INIT_TIMEOUTS(0, 0, kReadMs, 0, 50);
  con.CREATE_TCP(u"127.0.0.1", sim.listen_tcp());
  ASSERT_EQ(con.Open(), 0);
  ASSERT_EQ(con.WriteBuffer(reinterpret_cast<const std::uint8_t*>("go"), 2), 2u);
  std::uint8_t buf[16] = {};
  EXPECT_EQ(con.ReadBuffer(buf, 4), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "0123");
  // The rest was dropped with the read; asking for more than comes raises.
  ASSERT_EQ(con.WriteBuffer(reinterpret_cast<const std::uint8_t*>("go"), 2), 2u);
  EXPECT_THROW(con.ReadBuffer(buf, 16), EConnectorError);
  con.CREATE_TCP(u"127.0.0.1", sim.listen_tcp());  // replaces the holder, disconnected
  EXPECT_FALSE(con.Active());
}

}  // namespace
}  // namespace varnik::legacy::testing
