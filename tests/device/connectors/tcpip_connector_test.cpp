/*
 * Drives the TCP connector against a simulator that listens on a loopback port. The fixture gives
 * the connector its port and a short read time-out but leaves it closed, so a test opens the
 * connection itself. An operation answers through its return value, while the code it reports
 * lands in the owner, and many tests check both because they can differ. The last test leaves the
 * fixture aside and takes away the owner's error container and utility object in turn.
 */
#include "device/connectors/tcpip_connector.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "device/connectors/connector_test_support.hpp"
#include "support/temp_folder.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"
#include "simulator/simulator.hpp"

namespace varnik::device {
namespace {

using connector_testing::AlertCapture;
using connector_testing::TestOwner;
namespace codec = sim::codec;

// A port on which nothing listens.
std::uint16_t unusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Zeroed, so sin_port is 0 and bind lets the kernel pick a free port; getsockname then reads the
  // choice back, and closing the socket leaves that port without a listener.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Records the sleeps asked for instead of sleeping.
class RecordingClock : public platform::ClockSource {
 public:
  // Time stands still here: code that measures a wait with this clock sees no time pass.
  std::uint64_t nowMs() override { return 0; }
  platform::LocalDateTime localNow() override { return {2026, 1, 2, 3, 4, 5, 6, 5, false}; }
  void sleepMs(std::uint32_t ms) override { slept.push_back(ms); }
  std::vector<std::uint32_t> slept;
};

// The connector is declared last and so destroyed first, while the owner it points to still
// exists.
class TcpIpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The port is known only once the simulator listens, so this comes before set_port.
    port = device.listen_tcp();
    tcp.set_port(port);
    tcp.set_readTimeout(200);
  }
  sim::Simulator device{sim::Format::Type2};
  std::uint16_t port = 0;
  TestOwner owner;
  TTCPIPConnector tcp{&owner};
};

TEST_F(TcpIpTest, Defaults) {
  // A connector of its own, because SetUp has already changed the fixture's port and read
  // time-out.
  TestOwner o;
  TTCPIPConnector fresh(&o);
  EXPECT_EQ(fresh.Address(), u"127.0.0.1");
  EXPECT_EQ(fresh.port(), 59000);
  EXPECT_EQ(fresh.exitByTimeValue(), 3000u);
  EXPECT_TRUE(fresh.exitByTime());
  EXPECT_EQ(fresh.readTimeout(), 1000);
  EXPECT_FALSE(fresh.Active());
}

TEST_F(TcpIpTest, OpenCloseAndTheirCodes) {
  // Closing what is not open returns -1 but reports nothing: the owner's code stays 0.
  EXPECT_EQ(tcp.closeConnection(), -1);
  EXPECT_EQ(owner.code(), 0);
  ASSERT_EQ(tcp.openConnection(), 0);
  EXPECT_TRUE(tcp.Active());
  EXPECT_EQ(owner.code(), 0);

  // Host and port stay while connected.
  tcp.set_port(1);
  tcp.set_Address(u"10.0.0.1");
  EXPECT_EQ(tcp.port(), port);
  EXPECT_EQ(tcp.Address(), u"127.0.0.1");

  EXPECT_EQ(tcp.closeConnection(), 0);
  EXPECT_FALSE(tcp.Active());
  EXPECT_EQ(tcp.closeConnection(), -1);
  EXPECT_EQ(owner.code(), 0);
  // Once closed, the same setter that was ignored above takes effect.
  tcp.set_port(1);
  EXPECT_EQ(tcp.port(), 1);
}

TEST_F(TcpIpTest, RefusedConnect) {
  tcp.set_port(unusedPort());
  EXPECT_EQ(tcp.openConnection(), -23001);
  EXPECT_EQ(owner.code(), -23001);
  EXPECT_FALSE(tcp.Active());
}

TEST_F(TcpIpTest, OneExchangeOverLoopback) {
  device.set_handler([](std::uint16_t, const std::string&) { return sim::Reply(sim::type2_fields(0, {"7"})); });
  tcp.Sniffer().set_Active(true);
  ASSERT_EQ(tcp.openConnection(), 0);
  ASSERT_EQ(tcp.clearIOBuffers(), 0);
  // Sequence number 0x21 and command 0x5A; the expected answer is built with the same two.
  const std::string request = codec::build_request(sim::Format::Type2, 0x21, 0x5A, "1\t");
  ASSERT_EQ(tcp.writeBuffer(request.data(), static_cast<std::uint32_t>(request.size())), request.size());
  const std::string expected =
      codec::build_answer(sim::Format::Type2, 0x21, 0x5A, sim::type2_fields(0, {"7"}), std::string(8, '\x80'));
  std::string answer;
  // Stops at the first failed read, so a short answer costs one time-out and then shows in the
  // comparison.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::uint8_t b = 0;
    std::uint32_t count = 0;
    if (!tcp.readByte(b, count)) break;
    answer += static_cast<char>(b);
  }
  EXPECT_EQ(answer, expected);
  EXPECT_EQ(owner.code(), 0);
  std::u16string hex;
  for (char c : expected) appendHexByte(hex, static_cast<std::uint8_t>(c));
  EXPECT_EQ(tcp.Sniffer().values.cHEX.fromDeviceValue, hex);
}

TEST_F(TcpIpTest, ReadBufferTakesBytesThatHaveAlreadyArrived) {
  device.set_raw_answer("0123456789");
  ASSERT_EQ(tcp.openConnection(), 0);
  // One byte is enough to draw the raw answer from the simulator.
  ASSERT_EQ(tcp.writeByte(0x24), true);
  ASSERT_TRUE(tcp.check_Readable());
  char buf[4] = {};
  EXPECT_EQ(tcp.readBuffer(buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_EQ(owner.code(), 0);
  char rest[10] = {};
  EXPECT_EQ(tcp.readBuffer(rest, 10), 6u);  // only six more come
  EXPECT_EQ(std::string(rest, 6), "456789");
  EXPECT_EQ(owner.code(), -10);
}

TEST_F(TcpIpTest, ReadTimeOutFailsWithTheIoCode) {
  ASSERT_EQ(tcp.openConnection(), 0);
  std::uint8_t b = 0;
  // Starts at 1 so that the check for 0 shows that a failed read resets it.
  std::uint32_t count = 1;
  EXPECT_FALSE(tcp.readByte(b, count));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(owner.code(), -10);
  // A time-out leaves the connection open, unlike a close by the peer.
  EXPECT_TRUE(tcp.Active());
}

TEST_F(TcpIpTest, ClearDropsWhatHasArrived) {
  device.set_raw_answer("stale");
  ASSERT_EQ(tcp.openConnection(), 0);
  ASSERT_TRUE(tcp.writeByte(0x24));
  // Waits until the bytes are there; cleared too early, they could arrive afterwards and the read
  // below would succeed.
  ASSERT_TRUE(tcp.check_Readable());
  EXPECT_EQ(tcp.clearIOBuffers(), 0);
  std::uint8_t b = 0;
  std::uint32_t count = 0;
  EXPECT_FALSE(tcp.readByte(b, count));
}

TEST_F(TcpIpTest, PeerCloseIsAFailedReadAndTheConnectionEnds) {
  ASSERT_EQ(tcp.openConnection(), 0);
  ASSERT_TRUE(device.wait_for_frames(0, std::chrono::milliseconds(10)));
  // Gives the simulator up to 100 x 10 ms to take the client, since connect can return before the
  // listener has accepted.
  for (int i = 0; i < 100 && !device.tcp_client_connected(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  device.close_tcp_client();
  std::uint8_t b = 0;
  std::uint32_t count = 0;
  EXPECT_FALSE(tcp.readByte(b, count));
  EXPECT_NE(owner.code(), 0);
  EXPECT_FALSE(tcp.Active());
  EXPECT_EQ(tcp.writeBuffer("x", 1), 0u);
  EXPECT_EQ(tcp.closeConnection(), -1);  // released, reported as not connected
  EXPECT_FALSE(tcp.client().isOpen());
  EXPECT_EQ(tcp.openConnection(), 0);  // and it can connect again
}

TEST_F(TcpIpTest, WritingWhileNotConnectedIsLogged) {
  test_files::TempFolder folder;
  tcp.Sniffer().set_logFolder(folder.folder());
  tcp.Sniffer().set_logFileName(u"tcp");
  tcp.Sniffer().set_saveToFile_isOn(true);
  EXPECT_EQ(tcp.writeBuffer("abc", 3), 0u);
  // The return value is a byte count, so the reason for the 0 is found only in the owner's code.
  EXPECT_EQ(owner.code(), -1);
  const std::string text = test_files::readFile(folder.path / "tcp.txt");
  EXPECT_NE(text.find(":TTCPIPConnector.writeBuffer: not connected\r\n"), std::string::npos) << text;
}

TEST_F(TcpIpTest, DeviceInformationIsReadAfterTheDeviceHadTimeToStart) {
  RecordingClock clock;
  // The clock is replaced for the whole process and this one is a local, so it has to be put back
  // before the test ends. The checks in between are EXPECTs, which do not leave the test early.
  platform::ClockSource* previous = platform::setClock(&clock);
  owner.infoAfterConnect = true;
  owner.infoOk = false;
  // A failed information read fails the opening as well.
  EXPECT_EQ(tcp.openConnection(), -3);
  EXPECT_EQ(owner.infoCalls, 1);
  // One sleep of 1800 ms: the braces make a list with one element, not 1800 zeros.
  EXPECT_EQ(clock.slept, std::vector<std::uint32_t>{1800});
  owner.infoAfterConnect = false;
  EXPECT_EQ(tcp.openConnection(), 0);
  EXPECT_EQ(owner.infoCalls, 1);
  platform::setClock(previous);
}

TEST_F(TcpIpTest, AssignCopiesHostPortAndExitByTime) {
  // Both values differ from the defaults (true and 3000), so the copy can only have them from
  // Assign.
  tcp.set_exitByTime(false);
  tcp.set_exitByTimeValue(50);
  TestOwner o;
  TTCPIPConnector copy(&o);
  copy.Assign(tcp);
  EXPECT_EQ(copy.port(), port);
  EXPECT_EQ(copy.Address(), u"127.0.0.1");
  EXPECT_FALSE(copy.exitByTime());
  EXPECT_EQ(copy.exitByTimeValue(), 50u);
}

TEST(TcpIpGuard, MissingContainerOrUtilityRefusesEveryOperation) {
  TestOwner owner;
  TTCPIPConnector tcp(&owner);
  const std::pair<const char*, std::function<std::int32_t()>> operations[] = {
      {"open", [&] { return tcp.openConnection(); }},
      {"close", [&] { return tcp.closeConnection(); }},
      {"clear", [&] { return tcp.clearIOBuffers(); }},
  };
  for (const auto& [name, op] : operations) {
    SCOPED_TRACE(name);
    AlertCapture alerts;
    owner.withErrors = false;
    // With no container there is nowhere to record a code; it comes back as the result and the
    // text goes to an alert.
    EXPECT_EQ(op(), -33017);
    owner.withErrors = true;
    owner.withMisc = false;
    // Here the container is present, so the code is recorded too and the alert shows the
    // container's message.
    EXPECT_EQ(op(), -33016);
    EXPECT_EQ(owner.code(), -33016);
    owner.withMisc = true;
    ASSERT_EQ(alerts.texts.size(), 2u);
    EXPECT_EQ(alerts.texts[0], connector_testing::kNoContainerText);
    EXPECT_EQ(alerts.texts[1], owner.errors->LastErrorMessage());
  }
}

}  // namespace
}  // namespace varnik::device
