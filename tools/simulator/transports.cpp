// The simulator's transports: loopback TCP and a pseudo-terminal, served by one thread.
#include "simulator/transports.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace varnik::sim {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kPollSliceMs = 10;     // granularity of every wait of the serving thread
constexpr int kRawBurstGapMs = 20;   // raw mode: a pause this long ends one received burst
constexpr int kWriteLimitMs = 2000;  // a peer that takes nothing for this long is given up

[[noreturn]] void throw_errno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

Transports::Transports(Device& device, FaultQueue& faults) : device_(device), faults_(faults) {
  int p[2];
  if (::pipe2(p, O_NONBLOCK | O_CLOEXEC) != 0) throw_errno("pipe2");
  wake_r_ = p[0];
  wake_w_ = p[1];
}

Transports::~Transports() {
  stop();
  close_fd(wake_r_);
  close_fd(wake_w_);
}

void Transports::wake() {
  const char c = 1;
  [[maybe_unused]] auto r = ::write(wake_w_, &c, 1);
}

void Transports::ensure_thread() {
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { serve(); });
}

void Transports::stop() {
  {
    std::lock_guard lk(m_);
    stopping_ = true;
  }
  stop_cv_.notify_all();
  wake();
  // Called from a handler: the serving thread ends by itself; the destructor joins it.
  if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id()) return;
  if (thread_.joinable()) thread_.join();
  std::lock_guard lk(m_);
  close_fd(tcp_.fd);
  close_fd(listen_fd_);
  close_fd(pty_.fd);
  close_fd(pty_new_);
  close_fd(pty_slave_);
  tcp_.in.clear();
  pty_.in.clear();
  port_ = 0;
  pty_path_.clear();
}

std::uint16_t Transports::listen_tcp(std::uint16_t port) {
  std::lock_guard lk(m_);
  if (listen_fd_ >= 0) return port_;
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) throw_errno("socket");
  int one = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t al = sizeof a;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 4) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &al) != 0) {
    const int e = errno;
    ::close(s);
    throw std::system_error(e, std::generic_category(), "listen on 127.0.0.1");
  }
  listen_fd_ = s;
  port_ = ntohs(a.sin_port);
  ensure_thread();
  wake();
  return port_;
}

std::string Transports::open_pty() {
  std::lock_guard lk(m_);
  if (!pty_path_.empty()) return pty_path_;
  int mfd = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (mfd < 0) throw_errno("posix_openpt");
  char name[128];
  int sfd = -1;
  if (::grantpt(mfd) != 0 || ::unlockpt(mfd) != 0 || ::ptsname_r(mfd, name, sizeof name) != 0 ||
      (sfd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC)) < 0) {
    const int e = errno;
    ::close(mfd);
    throw std::system_error(e, std::generic_category(), "open pseudo-terminal");
  }
  // Raw, no software flow control: 0x11/0x13 and the frame's control bytes pass untouched.
  termios t{};
  if (::tcgetattr(sfd, &t) == 0) {
    ::cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(sfd, TCSANOW, &t);
  }
  ::fcntl(mfd, F_SETFD, FD_CLOEXEC);
  ::fcntl(mfd, F_SETFL, ::fcntl(mfd, F_GETFL) | O_NONBLOCK);
  // The slave stays open here so that the master never sees a hang-up between client opens.
  pty_new_ = mfd;
  pty_slave_ = sfd;
  pty_path_ = name;
  ensure_thread();
  wake();
  return pty_path_;
}

std::uint16_t Transports::tcp_port() const {
  std::lock_guard lk(m_);
  return port_;
}
std::string Transports::pty_path() const {
  std::lock_guard lk(m_);
  return pty_path_;
}
bool Transports::tcp_client_connected() const {
  std::lock_guard lk(m_);
  return tcp_.fd >= 0;
}
std::size_t Transports::tcp_connections() const {
  std::lock_guard lk(m_);
  return accepts_;
}
void Transports::close_tcp_client() {
  {
    std::lock_guard lk(m_);
    drop_client_ = true;
  }
  wake();
}

// Sleeps up to `ms`; false when stop was requested.
bool Transports::pause(int ms) {
  if (ms <= 0) return !stopping_;
  std::unique_lock lk(m_);
  stop_cv_.wait_for(lk, std::chrono::milliseconds(ms), [this] { return stopping_.load(); });
  return !stopping_;
}

// Writes all bytes with bounded waits; false when the peer is gone or stop was requested.
bool Transports::write_all(Link& l, std::string_view bytes) {
  std::size_t done = 0;
  const auto give_up = SteadyClock::now() + std::chrono::milliseconds(kWriteLimitMs);
  while (done < bytes.size()) {
    if (stopping_ || l.fd < 0) return false;
    const ssize_t n = l.kind == Transport::Tcp ? ::send(l.fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL)
                                               : ::write(l.fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      if (l.kind == Transport::Tcp) drop_tcp();
      return false;
    }
    if (SteadyClock::now() >= give_up) return false;
    pollfd p{l.fd, POLLOUT, 0};
    ::poll(&p, 1, kPollSliceMs);
  }
  return true;
}

// Carries out the wire plan of one answer.
void Transports::send(Link& l, const Device::Outcome& out) {
  const WirePlan plan = wire_plan(out.format, out.bytes, out.fault);
  for (const WireStep& step : plan.steps) {
    if (!pause(step.pause_ms)) return;
    if (!step.bytes.empty() && !write_all(l, step.bytes)) break;
  }
  // On the pty there is no client to close: the rest of the answer is just never sent.
  if (plan.close_tcp && l.kind == Transport::Tcp) drop_tcp();
}

void Transports::drop_tcp() {
  std::lock_guard lk(m_);
  close_fd(tcp_.fd);
  tcp_.in.clear();
}

// Takes every complete unit off the link's input and answers it.
void Transports::process(Link& l) {
  while (!stopping_ && l.fd >= 0 && !l.in.empty()) {
    const Device::Reading r = device_.reading();
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - l.last_rx).count();
    if (r.raw) {
      if (idle < kRawBurstGapMs) return;
      send(l, device_.on_burst(std::exchange(l.in, {}), faults_));
      return;
    }
    codec::Unit u = codec::next_unit(r.format, l.in);
    if (u.kind == codec::Unit::NeedMore) {
      if (idle < r.frame_timeout_ms) return;
      // Cut off: what has come counts as one (invalid) frame or as bytes outside a frame.
      u = {static_cast<std::uint8_t>(l.in[0]) == codec::kPreamble ? codec::Unit::Frame : codec::Unit::Stray,
           l.in.size()};
    }
    std::string bytes = l.in.substr(0, u.size);
    l.in.erase(0, u.size);
    if (u.kind == codec::Unit::Stray)
      device_.on_stray(std::move(bytes), l.kind);
    else
      send(l, device_.on_frame(std::move(bytes), l.kind, faults_));
  }
}

// Reads what is there; false when the peer closed.
bool Transports::read_link(Link& l) {
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(l.fd, buf, sizeof buf);
    if (n > 0) {
      l.in.append(buf, static_cast<std::size_t>(n));
      l.last_rx = SteadyClock::now();
      if (static_cast<std::size_t>(n) < sizeof buf) return true;
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
    return l.kind != Transport::Tcp;  // a pty read error (EIO) is not a hang-up we act on
  }
}

void Transports::accept_client(int lfd) {
  const int c = ::accept4(lfd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (c < 0) return;
  int one = 1;
  ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::lock_guard lk(m_);
  tcp_.fd = c;
  tcp_.in.clear();
  ++accepts_;
}

void Transports::serve() {
  while (!stopping_) {
    std::array<pollfd, 4> p{};
    int n = 0;
    p[n++] = {wake_r_, POLLIN, 0};
    int i_listen = -1, i_tcp = -1, i_pty = -1;
    int lfd = -1;
    {
      std::lock_guard lk(m_);
      if (drop_client_) {
        close_fd(tcp_.fd);
        tcp_.in.clear();
        drop_client_ = false;
      }
      if (pty_new_ >= 0) pty_.fd = std::exchange(pty_new_, -1);
      // One client at a time: further clients wait in the backlog until this one leaves. The
      // listening socket is taken here, under the lock listen_tcp() sets it under; it stays
      // open until the thread has ended.
      lfd = listen_fd_;
      if (lfd >= 0 && tcp_.fd < 0) i_listen = n, p[n++] = {lfd, POLLIN, 0};
      if (tcp_.fd >= 0) i_tcp = n, p[n++] = {tcp_.fd, POLLIN, 0};
      if (pty_.fd >= 0) i_pty = n, p[n++] = {pty_.fd, POLLIN, 0};
    }
    if (::poll(p.data(), static_cast<nfds_t>(n), kPollSliceMs) < 0 && errno != EINTR) break;
    if (p[0].revents & POLLIN) {
      char buf[64];
      while (::read(wake_r_, buf, sizeof buf) > 0) {
      }
    }
    if (stopping_) break;
    if (i_listen >= 0 && (p[i_listen].revents & POLLIN)) accept_client(lfd);
    if (i_tcp >= 0 && (p[i_tcp].revents & (POLLIN | POLLHUP | POLLERR))) {
      // A client that has gone cannot read an answer: what it sent last is dropped.
      if (!read_link(tcp_)) drop_tcp();
    }
    if (i_pty >= 0) {
      if (p[i_pty].revents & POLLIN)
        read_link(pty_);
      else if (p[i_pty].revents & (POLLHUP | POLLERR))
        pause(kPollSliceMs);  // not expected while the slave is held open; avoid spinning
    }
    process(tcp_);
    process(pty_);
  }
}

}  // namespace varnik::sim
