/*
 * Drives the TCP client against a loopback listener in the same thread, covering transfer,
 * time-outs, peer close, refused connects and cancelling. The kernel finishes a handshake and
 * buffers bytes without the listener's help, so a test can connect or send first and accept or
 * receive afterwards. The fixture hands each test an accepted connection with a read limit of 100
 * ms, and the connect tests build their own listeners, some with a full queue.
 */
#include "platform/tcp_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ends_when_raised.hpp"

namespace varnik::platform {
namespace {

// A loopback listener on a free port; accepts and talks with plain socket calls.
class Listener {
 public:
  explicit Listener(int backlog = 4) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Port 0 in the zeroed address makes the kernel pick a free port, and getsockname tells which.
    // If one of the three calls fails, port_ stays 0 and the fixture's SetUp stops there.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, backlog) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
      port_ = ntohs(a.sin_port);
    }
  }
  ~Listener() {
    closePeer();
    if (fd_ >= 0) ::close(fd_);
  }
  std::uint16_t port() const { return port_; }
  bool accept(int timeoutMs = 2000) {
    pollfd p{fd_, POLLIN, 0};
    // The limit turns a client that never connects into a failed test instead of a hang.
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    peer_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    return peer_ >= 0;
  }
  bool send(const std::string& bytes) {
    return ::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  std::string receive(std::size_t n, int timeoutMs = 2000) {
    std::string out;
    // Ends early with fewer than n bytes on a close, an error or a silence of timeoutMs, which is
    // counted anew for each chunk. Asking for no more than is still wanted leaves later bytes in
    // the socket.
    while (out.size() < n) {
      pollfd p{peer_, POLLIN, 0};
      if (::poll(&p, 1, timeoutMs) <= 0) break;
      char buf[256];
      const ssize_t k = ::recv(peer_, buf, std::min(sizeof buf, n - out.size()), 0);
      if (k <= 0) break;
      out.append(buf, static_cast<std::size_t>(k));
    }
    return out;
  }
  void closePeer() {
    if (peer_ >= 0) ::close(peer_);
    // With -1 here a second call does nothing, as when a test closes the peer and the destructor
    // follows.
    peer_ = -1;
  }

 private:
  int fd_ = -1;
  int peer_ = -1;
  std::uint16_t port_ = 0;
};

// A port on which nothing listens: bound once, then released.
std::uint16_t unusedPort() {
  Listener l;
  return l.port();
}

class TcpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server.port(), 0);
    client.setReadTimeoutMs(100);
    ASSERT_TRUE(client.connect("127.0.0.1", server.port())) << client.lastError();
    ASSERT_TRUE(server.accept());
  }
  Listener server;
  TcpClient client;
};

TEST_F(TcpClientTest, WritesAndReadsBytes) {
  EXPECT_TRUE(client.connected());
  // The explicit length keeps the zero byte, at which a plain literal would end.
  const std::string request("\x01\x24\x20\x4A\x05\x00\xFF", 7);
  EXPECT_EQ(client.write(request.data(), request.size()), request.size());
  EXPECT_EQ(server.receive(request.size()), request);

  ASSERT_TRUE(server.send(std::string("ab\0c", 4)));
  std::uint8_t b = 0;
  ASSERT_EQ(client.readByte(b), TcpClient::ReadResult::Ok);
  EXPECT_EQ(b, 'a');
  char rest[3];
  TcpClient::ReadResult why{};
  EXPECT_EQ(client.read(rest, 3, why), 3u);
  EXPECT_EQ(why, TcpClient::ReadResult::Ok);
  EXPECT_EQ(std::string(rest, 3), std::string("b\0c", 3));
}

TEST_F(TcpClientTest, ReadTimesOutWhenNothingComes) {
  std::uint8_t b = 0;
  EXPECT_EQ(client.readByte(b), TcpClient::ReadResult::TimedOut);
  char buf[4];
  TcpClient::ReadResult why{};
  ASSERT_TRUE(server.send("xy"));
  // A time-out does not discard what came: two of the four bytes are counted, and the reason tells
  // why the rest is missing.
  EXPECT_EQ(client.read(buf, 4, why), 2u);
  EXPECT_EQ(why, TcpClient::ReadResult::TimedOut);
  EXPECT_TRUE(client.connected());
}

TEST_F(TcpClientTest, InputBufferTestAndClear) {
  EXPECT_TRUE(client.inputBufferEmpty());
  EXPECT_FALSE(client.checkReadable(0));
  ASSERT_TRUE(server.send("stale"));
  // Waits for the bytes to arrive, so that the buffer test after it does not ask too early.
  EXPECT_TRUE(client.checkReadable(1000));
  EXPECT_FALSE(client.inputBufferEmpty());
  client.clearInput();
  EXPECT_TRUE(client.inputBufferEmpty());
  std::uint8_t b = 0;
  EXPECT_EQ(client.readByte(b), TcpClient::ReadResult::TimedOut);
}

TEST_F(TcpClientTest, PeerCloseIsAFailedReadNotACrash) {
  ASSERT_TRUE(server.send("z"));
  server.closePeer();
  std::uint8_t b = 0;
  // Bytes sent before the close are still delivered.
  ASSERT_EQ(client.readByte(b), TcpClient::ReadResult::Ok);
  EXPECT_EQ(b, 'z');
  EXPECT_EQ(client.readByte(b), TcpClient::ReadResult::Closed);
  EXPECT_FALSE(client.connected());
  // Writing to the closed connection fails without SIGPIPE.
  const std::string data(64 * 1024, 'x');
  std::size_t written = 0;
  // A first write after the close can still be accepted by the kernel, so the loop goes on until
  // one falls short. Round i runs if all earlier blocks went out whole, for example i = 2 needs
  // 131072 bytes written.
  for (int i = 0; i < 8 && written == i * data.size(); ++i) written += client.write(data.data(), data.size());
  EXPECT_LT(written, 8 * data.size());
  client.disconnect();
  EXPECT_FALSE(client.isOpen());
}

TEST_F(TcpClientTest, ReadAndSendWithoutATimeLimitEndWhenTheCancelSignalIsRaised) {
  client.setReadTimeoutMs(-1);
  client.setWriteTimeoutMs(0);
  CancelSignal readEnd, writeEnd;
  client.setCancelSignal(&readEnd);
  varnik::testing::expectEndsWhenRaised(
      readEnd,
      [&] {
        char buffer[10];
        // Starts as Ok, so Cancelled can come from nowhere but the read.
        TcpClient::ReadResult why = TcpClient::ReadResult::Ok;
        return client.read(buffer, sizeof buffer, why) == 0 && why == TcpClient::ReadResult::Cancelled;
      },
      [&] { server.send("0123456789"); });
  // The peer takes nothing: the send waits for room once the socket buffers are full.
  client.setCancelSignal(&writeEnd);
  // 32 MiB, meant to be far more than the socket buffers of both ends take in.
  const std::string lots(32 << 20, 'y');
  varnik::testing::expectEndsWhenRaised(
      writeEnd,
      [&] {
        return client.write(lots.data(), lots.size()) < lots.size() &&
               client.lastError().find(std::strerror(ECANCELED)) != std::string::npos;
      },
      [&] { server.closePeer(); });
}

TEST(TcpClientConnect, RefusedConnectFails) {
  TcpClient client;
  client.setConnectTimeoutMs(2000);
  EXPECT_FALSE(client.connect("127.0.0.1", unusedPort()));
  EXPECT_FALSE(client.lastError().empty());
  EXPECT_FALSE(client.connected());
  EXPECT_FALSE(client.isOpen());
}

TEST(TcpClientConnect, ConnectTimesOutWhenTheListenerTakesNoMore) {
  // A listener whose accept queue is full drops further connection requests, so a connect
  // gets no answer and runs into its time-out.
  Listener full(0);
  // Kept in one vector so that connections already made stay open and go on filling the queue. The
  // number it takes need not be known: the loop stops at the first connect that fails.
  std::vector<TcpClient> fillers(8);
  bool timedOut = false;
  for (TcpClient& c : fillers) {
    c.setConnectTimeoutMs(200);
    if (!c.connect("127.0.0.1", full.port())) {
      timedOut = c.lastError().find("timed out") != std::string::npos;
      break;
    }
  }
  EXPECT_TRUE(timedOut);
}

TEST(TcpClientConnect, AConnectWithoutATimeLimitEndsWhenTheCancelSignalIsRaised) {
  Listener full(0);
  TcpClient filler;
  filler.setConnectTimeoutMs(2000);
  // Nobody accepts this connection, so it keeps its place in the queue and the next connect waits
  // unanswered.
  ASSERT_TRUE(filler.connect("127.0.0.1", full.port())) << "the one connection the queue holds";
  CancelSignal end;
  TcpClient client;
  client.setConnectTimeoutMs(0);
  client.setCancelSignal(&end);
  varnik::testing::expectEndsWhenRaised(
      end,
      [&] {
        return !client.connect("127.0.0.1", full.port()) &&
               client.lastError().find(std::strerror(ECANCELED)) != std::string::npos;
      },
      [&] { full.accept(); });
}

}  // namespace
}  // namespace varnik::platform
