// A minimal client of the simulator made of plain POSIX calls, so that the simulator's tests do
// not rest on the engine's connectors. Every wait is bounded.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace varnik::sim::testing {

class RawClient {
 public:
  static RawClient tcp(std::uint16_t port) {
    RawClient c;
    c.fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (c.fd_ >= 0 && ::connect(c.fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) c.close();
    int one = 1;
    if (c.fd_ >= 0) ::setsockopt(c.fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return c;
  }
  // Opens the slave as it is; the simulator has already made it raw.
  static RawClient pty(const std::string& path) {
    RawClient c;
    c.fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    return c;
  }

  RawClient() = default;
  RawClient(RawClient&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  RawClient& operator=(RawClient&& o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  ~RawClient() { close(); }

  bool ok() const { return fd_ >= 0; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  bool send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = send_or_write(fd_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  // Reads until `n` bytes have come, the peer closed, or `timeout` passed.
  std::string read(std::size_t n, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
    eof_ = false;
    std::string out;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (out.size() < n) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buf[512];
      const std::size_t want = std::min(sizeof buf, n - out.size());
      const ssize_t got = ::read(fd_, buf, want);
      if (got <= 0) {
        eof_ = true;
        break;
      }
      out.append(buf, static_cast<std::size_t>(got));
    }
    return out;
  }
  // Whether the last read() ended because the peer closed.
  bool saw_eof() const { return eof_; }

 private:
  static ssize_t send_or_write(int fd, const char* p, std::size_t n) {
    const ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
    if (r < 0 && errno == ENOTSOCK) return ::write(fd, p, n);
    return r;
  }
  int fd_ = -1;
  bool eof_ = false;
};

inline std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

}  // namespace varnik::sim::testing
