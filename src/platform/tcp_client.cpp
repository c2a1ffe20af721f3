#include "platform/tcp_client.hpp"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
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

// Non-blocking connect of one address, bounded by the deadline and ended by the signal; the
// connected socket or -1 with errno set (ECANCELED when the signal ended it).
int connectOne(const addrinfo& ai, SteadyClock::time_point deadline, bool bounded, const CancelSignal* cancel) {
  UniqueFd fd(::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol));
  if (!fd) return -1;
  if (::connect(fd.get(), ai.ai_addr, ai.ai_addrlen) == 0) return fd.release();
  if (errno != EINPROGRESS) return -1;  // the socket goes with fd, errno stays
  pollfd p{fd.get(), POLLOUT, 0};
  if (const int r = pollUnlessRaised(p, bounded ? remainingMs(deadline) : -1, cancel); r <= 0) {
    if (r == 0) errno = ETIMEDOUT;
    return -1;
  }
  int err = 0;
  socklen_t len = sizeof err;
  if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  if (err != 0) {
    errno = err;
    return -1;
  }
  return fd.release();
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

void TcpClient::fail(const std::string& what, int err) { lastError_ = what + ": " + std::strerror(err); }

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
    const int fd = connectOne(*ai, deadline, bounded, cancel_);
    if (fd >= 0) {
      fd_.reset(fd);
      break;
    }
    err = errno;
    if ((bounded && remainingMs(deadline) == 0) || err == ECANCELED) break;
  }
  ::freeaddrinfo(list);
  if (!fd_.valid()) {
    fail(endpoint(host, service), err);
    return false;
  }
  int one = 1;
  ::setsockopt(fd_.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // The socket stays non-blocking: every wait is a poll that the cancel signal ends as well.
  peerClosed_ = false;
  inbuf_.clear();
  inpos_ = 0;
  return true;
}

void TcpClient::disconnect() {
  if (fd_.valid()) ::shutdown(fd_.get(), SHUT_RDWR);
  fd_.reset();
  peerClosed_ = false;
  justProbedEmpty_ = false;
  inbuf_.clear();
  inpos_ = 0;
}

TcpClient::ReadResult TcpClient::fill(int timeoutMs) {
  justProbedEmpty_ = false;
  if (!fd_.valid()) return ReadResult::Closed;
  if (peerClosed_) return ReadResult::Closed;
  if (inpos_ == inbuf_.size()) {
    inbuf_.clear();
    inpos_ = 0;
  }
  // A wait is a poll of the socket and the cancel signal, then what has arrived is taken in;
  // without a wait the socket is asked once.
  const bool waits = timeoutMs != 0;
  char chunk[4096];
  for (;;) {
    if (waits) {
      pollfd p{fd_.get(), POLLIN, 0};
      const int r = pollUnlessRaised(p, timeoutMs, cancel_);
      if (r == 0) return ReadResult::TimedOut;
      if (r < 0) {
        const int e = errno;
        fail("poll", e);
        return e == ECANCELED ? ReadResult::Cancelled : ReadResult::Error;
      }
    }
    const ssize_t n = ::recv(fd_.get(), chunk, sizeof chunk, MSG_DONTWAIT);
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
      // A poll that saw data which is gone again waits on (the time-out counts afresh).
      if (waits) continue;
      justProbedEmpty_ = true;
      return ReadResult::TimedOut;
    }
    fail("recv", errno);
    peerClosed_ = true;
    return ReadResult::Error;
  }
}

bool TcpClient::connected() {
  if (!fd_.valid()) return false;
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
  if (!fd_.valid()) {
    lastError_ = "not connected";
    return 0;
  }
  const auto* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = ::send(fd_.get(), in + done, n - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // No room: a wait for it, bounded by the write time-out, while the peer takes nothing.
      pollfd p{fd_.get(), POLLOUT, 0};
      const int r = pollUnlessRaised(p, writeTimeoutMs_ > 0 ? writeTimeoutMs_ : -1, cancel_);
      if (r > 0) continue;
      if (r == 0)
        lastError_ = "write timed out";
      else
        fail("poll", errno);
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
