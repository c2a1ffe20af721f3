#include "platform/tcp_client.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstring>
#include <string_view>

namespace varnik::platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

int remainingMs(SteadyClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

// Non-blocking connect of one address, bounded by the deadline; the connected socket or -1
// with errno set.
int connectOne(const addrinfo& ai, SteadyClock::time_point deadline, bool bounded) {
  int fd = ::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol);
  if (fd < 0) return -1;
  if (::connect(fd, ai.ai_addr, ai.ai_addrlen) == 0) return fd;
  if (errno != EINPROGRESS) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  pollfd p{fd, POLLOUT, 0};
  for (;;) {
    const int r = ::poll(&p, 1, bounded ? remainingMs(deadline) : -1);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      ::close(fd);
      errno = r == 0 ? ETIMEDOUT : errno;
      return -1;
    }
    break;
  }
  int err = 0;
  socklen_t len = sizeof err;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  if (err != 0) {
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

// "host:port", an IPv6 address in brackets, as the failures of a connect name the peer.
std::string endpoint(const std::string& host, const std::string& service) {
  return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + service;
}

// A name under the reserved top-level domain "invalid" never resolves: it is refused here,
// without asking a name server, as such names are meant to be.
bool reservedInvalid(std::string_view host) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  constexpr std::string_view kTld = "invalid";
  if (host.size() < kTld.size()) return false;
  const std::string_view tail = host.substr(host.size() - kTld.size());
  for (std::size_t i = 0; i < kTld.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(tail[i])) != kTld[i]) return false;
  return host.size() == kTld.size() || host[host.size() - kTld.size() - 1] == '.';
}

}  // namespace

TcpClient::~TcpClient() { disconnect(); }

void TcpClient::fail(const std::string& what, int err) {
  lastError_ = what + ": " + std::strerror(err);
}

bool TcpClient::connect(const std::string& host, std::uint16_t port) {
  disconnect();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  const int gai = reservedInvalid(host) ? EAI_NONAME : ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  if (gai != 0) {
    lastError_ = endpoint(host, service) + ": " + (gai == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(gai));
    return false;
  }
  const bool bounded = connectTimeoutMs_ > 0;
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(bounded ? connectTimeoutMs_ : 0);
  int err = ECONNREFUSED;
  for (addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
    const int fd = connectOne(*ai, deadline, bounded);
    if (fd >= 0) {
      fd_ = fd;
      break;
    }
    err = errno;
    if (bounded && remainingMs(deadline) == 0) break;
  }
  ::freeaddrinfo(list);
  if (fd_ < 0) {
    fail(endpoint(host, service), err);
    return false;
  }
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // From here on the socket blocks, bounded by its receive and send time-outs.
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  rcvTimeoutMs_ = INT_MIN;
  setReceiveTimeout(readTimeoutMs_);
  timeval sendLimit{};
  if (writeTimeoutMs_ > 0) {
    sendLimit.tv_sec = writeTimeoutMs_ / 1000;
    sendLimit.tv_usec = (writeTimeoutMs_ % 1000) * 1000;
  }
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
  peerClosed_ = false;
  inbuf_.clear();
  inpos_ = 0;
  return true;
}

void TcpClient::disconnect() {
  if (fd_ >= 0) {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
  }
  fd_ = -1;
  peerClosed_ = false;
  justProbedEmpty_ = false;
  inbuf_.clear();
  inpos_ = 0;
}

bool TcpClient::setReceiveTimeout(int timeoutMs) {
  if (timeoutMs == rcvTimeoutMs_) return true;
  timeval tv{};
  if (timeoutMs > 0) {
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
  }
  // A zero time value is no limit, which is what a negative time-out asks for.
  if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return false;
  rcvTimeoutMs_ = timeoutMs;
  return true;
}

TcpClient::ReadResult TcpClient::fill(int timeoutMs) {
  justProbedEmpty_ = false;
  if (fd_ < 0) return ReadResult::Closed;
  if (peerClosed_) return ReadResult::Closed;
  if (inpos_ == inbuf_.size()) {
    inbuf_.clear();
    inpos_ = 0;
  }
  // The socket blocks with a receive time-out, so waiting for a byte and taking in what
  // has arrived is one system call; without a wait it is asked once, without blocking.
  int flags = 0;
  if (timeoutMs == 0) {
    flags = MSG_DONTWAIT;
  } else if (!setReceiveTimeout(timeoutMs)) {
    fail("setsockopt", errno);
    return ReadResult::Error;
  }
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, flags);
    if (n > 0) {
      inbuf_.append(chunk, static_cast<std::size_t>(n));
      return ReadResult::Ok;
    }
    if (n == 0) {
      peerClosed_ = true;
      lastError_ = "connection closed by the peer";
      return ReadResult::Closed;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      justProbedEmpty_ = timeoutMs == 0;
      return ReadResult::TimedOut;
    }
    fail("recv", errno);
    peerClosed_ = true;
    return ReadResult::Error;
  }
}

bool TcpClient::connected() {
  if (fd_ < 0) return false;
  if (inpos_ < inbuf_.size()) return true;
  if (!peerClosed_) fill(0);
  return !peerClosed_ || inpos_ < inbuf_.size();
}

TcpClient::ReadResult TcpClient::readByte(std::uint8_t& b) {
  ReadResult r = ReadResult::Ok;
  if (read(&b, 1, r) == 1) return ReadResult::Ok;
  return r;
}

std::size_t TcpClient::read(void* buffer, std::size_t n, ReadResult& result) {
  auto* out = static_cast<char*>(buffer);
  std::size_t got = 0;
  result = ReadResult::Ok;
  while (got < n) {
    if (inpos_ < inbuf_.size()) {
      const std::size_t k = std::min(n - got, inbuf_.size() - inpos_);
      std::memcpy(out + got, inbuf_.data() + inpos_, k);
      inpos_ += k;
      got += k;
      continue;
    }
    const ReadResult r = fill(readTimeoutMs_);
    if (r != ReadResult::Ok) {
      result = r;
      break;
    }
  }
  return got;
}

bool TcpClient::checkReadable(int timeoutMs) {
  if (inpos_ < inbuf_.size()) return true;
  return fill(timeoutMs) == ReadResult::Ok;
}

bool TcpClient::inputBufferEmpty() {
  if (inpos_ < inbuf_.size()) return false;
  // The connection check of an attempt has just asked the socket and found nothing: the
  // purge that follows it at once takes that answer instead of asking again.
  if (justProbedEmpty_) {
    justProbedEmpty_ = false;
    return true;
  }
  return fill(0) != ReadResult::Ok;
}

void TcpClient::clearInput() {
  inbuf_.clear();
  inpos_ = 0;
  while (fill(0) == ReadResult::Ok) {
    inbuf_.clear();
    inpos_ = 0;
  }
}

std::size_t TcpClient::write(const void* buffer, std::size_t n) {
  justProbedEmpty_ = false;
  if (fd_ < 0) {
    lastError_ = "not connected";
    return 0;
  }
  const auto* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = ::send(fd_, in + done, n - done, MSG_NOSIGNAL);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The send time-out ran out while the peer took nothing.
      lastError_ = "write timed out";
      break;
    }
    const int e = errno;
    fail("send", e);
    if (e == EPIPE || e == ECONNRESET) peerClosed_ = true;
    break;
  }
  return done;
}

}  // namespace varnik::platform
