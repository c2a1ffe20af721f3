#include "simulator/simulator.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace varnik::sim {

std::string type2_fields(int error_code, const std::vector<std::string>& fields) {
  std::string out = std::to_string(error_code);
  for (const auto& f : fields) {
    out.push_back('\t');
    out += f;
  }
  return out;
}

Fault Fault::delay(int ms) { return Fault{.delay_ms = ms}; }
Fault Fault::syn(int count, int gap_ms) { return Fault{.syn_count = count, .syn_gap_ms = gap_ms}; }
Fault Fault::nak() { return Fault{.action = Action::Nak}; }
Fault Fault::silence() { return Fault{.action = Action::Silence}; }
Fault Fault::foreign(int count) { return Fault{.foreign_count = count}; }
Fault Fault::corrupted(Corrupt field) { return Fault{.corrupt = field}; }
Fault Fault::dribble(std::size_t chunk_bytes, int gap_ms) {
  return Fault{.chunk = chunk_bytes, .chunk_gap_ms = gap_ms};
}
Fault Fault::drop_after_execute() { return Fault{.action = Action::DropAfterExecute}; }
Fault Fault::close_mid_answer(std::size_t bytes_first) {
  return Fault{.action = Action::CloseMidAnswer, .close_after = bytes_first};
}
Fault Fault::cut_off(std::size_t bytes_first) { return Fault{.action = Action::CutOff, .close_after = bytes_first}; }

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kPollSliceMs = 10;     // granularity of every wait of the serving thread
constexpr int kRawBurstGapMs = 20;   // raw mode: a pause this long ends one received burst
constexpr int kWriteLimitMs = 2000;  // a peer that takes nothing for this long is given up
constexpr std::uint8_t kForeignByte = 0x55;
constexpr std::uint8_t kSpoiledByte = 0x07;  // replaces a control byte of a corrupted answer

[[noreturn]] void throw_errno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::size_t field_width(Format f) { return f == Format::Type1 ? 1 : 4; }

// Rewrites the answer's BCC after a field before it was changed.
void reseal(std::string& a) {
  const std::size_t bcc_at = a.size() - 5;
  const std::string w = codec::encode_word(codec::sum16(std::string_view(a).substr(1, bcc_at - 1)));
  a.replace(bcc_at, 4, w);
}

// Spoils exactly one field of a well-formed answer.
std::string corrupt_answer(Format f, std::string a, Corrupt what) {
  const std::size_t w = field_width(f);
  const std::size_t sc = codec::status_count(f);
  if (a.size() < 1 + w + 1 + w + 1 + sc + 1 + 4 + 1) return a;  // not one of our answers
  auto bump_field = [&](std::size_t at, std::uint16_t delta, bool xor_it) {
    if (f == Format::Type1) {
      const auto v = static_cast<std::uint8_t>(a[at]);
      a[at] = static_cast<char>(xor_it ? v ^ delta : v + delta);
    } else {
      const std::uint16_t v = codec::decode_word(std::string_view(a).substr(at, 4)).value_or(0);
      a.replace(at, 4, codec::encode_word(static_cast<std::uint16_t>(xor_it ? v ^ delta : v + delta)));
    }
  };
  const std::size_t term = a.size() - 1;
  const std::size_t bcc = term - 4;
  const std::size_t post = bcc - 1;
  const std::size_t sep = post - sc - 1;
  switch (what) {
    case Corrupt::None: return a;
    case Corrupt::Len: bump_field(1, 1, false); break;
    case Corrupt::Seq: a[1 + w] = static_cast<char>(static_cast<std::uint8_t>(a[1 + w]) ^ 0x01); break;
    case Corrupt::Cmd: bump_field(2 + w, 1, true); break;
    case Corrupt::Separator: a[sep] = static_cast<char>(kSpoiledByte); break;
    case Corrupt::Postamble: a[post] = static_cast<char>(kSpoiledByte); break;
    case Corrupt::Bcc: {
      const std::uint16_t v = codec::decode_word(std::string_view(a).substr(bcc, 4)).value_or(0);
      a.replace(bcc, 4, codec::encode_word(static_cast<std::uint16_t>(v + 1)));
      return a;
    }
    case Corrupt::Terminator: a[term] = static_cast<char>(kSpoiledByte); return a;
  }
  reseal(a);
  return a;
}

// Result of looking at the head of a link's input.
struct Unit {
  enum Kind { NeedMore, Junk, Frame } kind = NeedMore;
  std::size_t size = 0;
};

Unit next_unit(Format f, const std::string& in) {
  if (in.empty()) return {};
  if (static_cast<std::uint8_t>(in[0]) != codec::kPreamble) {
    const std::size_t p = in.find(static_cast<char>(codec::kPreamble));
    if (p == std::string::npos) return {};
    return {Unit::Junk, p};
  }
  const std::size_t w = field_width(f);
  if (in.size() < 1 + w) return {};
  const auto len = f == Format::Type1 ? std::optional<std::uint16_t>(static_cast<std::uint8_t>(in[1]))
                                      : codec::decode_word(std::string_view(in).substr(1, 4));
  if (!len || *len < 0x20 + w + 1 + w + 1) {
    // LEN cannot be trusted: the frame ends at the next terminator (or on the time-out).
    const std::size_t t = in.find(static_cast<char>(codec::kTerminator), 1);
    if (t == std::string::npos) return {};
    return {Unit::Frame, t + 1};
  }
  const std::size_t total = codec::frame_size_for_len(*len);
  if (in.size() < total) return {};
  return {Unit::Frame, total};
}

struct Link {
  explicit Link(Transport k) : kind(k) {}
  Transport kind;
  int fd = -1;
  std::string in;
  SteadyClock::time_point last_rx{};
};

}  // namespace

struct Simulator::Impl {
  mutable std::mutex m;
  mutable std::condition_variable changed;  // records grew, or stop requested

  // behaviour
  Format format;
  Handler handler;
  RawHandler raw_handler;
  std::map<std::uint16_t, std::deque<Reply>> scripts;
  std::array<std::uint8_t, 8> status{};
  InvalidAnswer invalid = InvalidAnswer::Nak;
  int frame_timeout_ms = 200;
  std::deque<Fault> faults;
  std::optional<Fault> persistent;
  bool cache_valid = false;
  std::uint8_t cache_seq = 0;
  std::uint16_t cache_cmd = 0;
  std::string cache_answer;

  // records
  std::vector<Frame> frames;
  std::vector<std::string> raw_reqs;
  std::vector<std::uint16_t> executed;

  // transports; the links' fds are changed only by the serving thread (under `m`), or after
  // it has ended
  int listen_fd = -1;
  std::uint16_t port = 0;
  std::size_t accepts = 0;
  bool drop_client = false;
  int pty_slave = -1;
  int pty_new = -1;  // master opened by open_pty(), taken over by the serving thread
  std::string pty_path;
  Link tcp{Transport::Tcp};
  Link pty{Transport::Pty};

  int wake_r = -1, wake_w = -1;
  std::atomic<bool> stopping{false};
  std::thread thread;

  explicit Impl(Format f) : format(f) {
    status.fill(0x80);
    int p[2];
    if (::pipe2(p, O_NONBLOCK | O_CLOEXEC) != 0) throw_errno("pipe2");
    wake_r = p[0];
    wake_w = p[1];
  }
  ~Impl() {
    shutdown();
    close_fd(wake_r);
    close_fd(wake_w);
  }

  void wake() {
    const char c = 1;
    [[maybe_unused]] auto r = ::write(wake_w, &c, 1);
  }

  void ensure_thread() {  // under `m`
    if (thread.joinable()) return;
    stopping = false;
    thread = std::thread([this] { serve(); });
  }

  void shutdown() {
    {
      std::lock_guard lk(m);
      stopping = true;
    }
    changed.notify_all();
    wake();
    // Called from a handler: the serving thread ends by itself; the destructor joins it.
    if (thread.joinable() && thread.get_id() == std::this_thread::get_id()) return;
    if (thread.joinable()) thread.join();
    std::lock_guard lk(m);
    close_fd(tcp.fd);
    close_fd(listen_fd);
    close_fd(pty.fd);
    close_fd(pty_new);
    close_fd(pty_slave);
    tcp.in.clear();
    pty.in.clear();
    port = 0;
    pty_path.clear();
  }

  // Sleeps up to `ms`; false when stop was requested.
  bool pause(int ms) {
    if (ms <= 0) return !stopping;
    std::unique_lock lk(m);
    changed.wait_for(lk, std::chrono::milliseconds(ms), [this] { return stopping.load(); });
    return !stopping;
  }

  // Writes all bytes with bounded waits; false when the peer is gone or stop was requested.
  bool write_all(Link& l, std::string_view bytes) {
    std::size_t done = 0;
    auto give_up = SteadyClock::now() + std::chrono::milliseconds(kWriteLimitMs);
    while (done < bytes.size()) {
      if (stopping || l.fd < 0) return false;
      ssize_t n = l.kind == Transport::Tcp
                      ? ::send(l.fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL)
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

  bool write_chunked(Link& l, std::string_view bytes, const Fault& f) {
    if (f.chunk == 0) return write_all(l, bytes);
    for (std::size_t i = 0; i < bytes.size(); i += f.chunk) {
      if (i > 0 && !pause(f.chunk_gap_ms)) return false;
      if (!write_all(l, bytes.substr(i, f.chunk))) return false;
    }
    return true;
  }

  void drop_tcp() {
    std::lock_guard lk(m);
    close_fd(tcp.fd);
    tcp.in.clear();
  }

  // The fault for the next answer (of `cmd`; nullopt: a raw answer). Under `m`.
  Fault take_fault(std::optional<std::uint16_t> cmd) {
    auto fits = [&](const Fault& f) { return !f.only_cmd || f.only_cmd == cmd; };
    const auto it = std::find_if(faults.begin(), faults.end(), fits);
    if (it != faults.end()) {
      Fault f = *it;
      faults.erase(it);
      return f;
    }
    if (persistent && fits(*persistent)) return *persistent;
    return Fault{};
  }

  // Sends `answer` the way `f` says (Nak / Silence / DropAfterExecute are decided by the caller
  // as far as execution goes; here they only shape what goes on the wire).
  void send_answer(Link& l, std::string answer, const Fault& f, Format fmt) {
    if (!pause(f.delay_ms)) return;
    for (int i = 0; i < f.syn_count; ++i) {
      if (!write_all(l, std::string(1, static_cast<char>(codec::kSyn)))) return;
      if (!pause(f.syn_gap_ms)) return;
    }
    if (f.foreign_count > 0 &&
        !write_all(l, std::string(static_cast<std::size_t>(f.foreign_count), static_cast<char>(kForeignByte))))
      return;
    switch (f.action) {
      case Fault::Action::Nak:
        write_all(l, std::string(1, static_cast<char>(codec::kNak)));
        return;
      case Fault::Action::Silence:
      case Fault::Action::DropAfterExecute:
        return;
      case Fault::Action::Answer:
      case Fault::Action::CloseMidAnswer:
      case Fault::Action::CutOff:
        break;
    }
    if (f.corrupt != Corrupt::None) answer = corrupt_answer(fmt, std::move(answer), f.corrupt);
    if (f.action == Fault::Action::CloseMidAnswer || f.action == Fault::Action::CutOff) {
      const std::size_t n = f.close_after ? std::min(f.close_after, answer.size()) : answer.size() / 2;
      write_chunked(l, std::string_view(answer).substr(0, n), f);
      if (f.action == Fault::Action::CloseMidAnswer && l.kind == Transport::Tcp) drop_tcp();
      return;
    }
    write_chunked(l, answer, f);
  }

  void record(Frame fr) {
    {
      std::lock_guard lk(m);
      frames.push_back(std::move(fr));
    }
    changed.notify_all();
  }

  void handle_frame(Link& l, std::string bytes) {
    std::unique_lock lk(m);
    const Format fmt = format;
    const codec::Parsed p = codec::parse_request(fmt, bytes);
    Frame fr;
    fr.raw = bytes;
    fr.error = p.error;
    fr.via = l.kind;
    if (!p.valid()) {
      const bool nak = invalid == InvalidAnswer::Nak;
      lk.unlock();
      record(std::move(fr));
      if (nak) write_all(l, std::string(1, static_cast<char>(codec::kNak)));
      return;
    }
    fr.seq = p.seq;
    fr.cmd = p.cmd;
    fr.data = p.data;
    const Fault f = take_fault(p.cmd);
    if (cache_valid && cache_seq == p.seq && cache_cmd == p.cmd) {
      fr.repeat = true;
      std::string answer = cache_answer;
      lk.unlock();
      record(std::move(fr));
      send_answer(l, std::move(answer), f, fmt);
      return;
    }
    const bool execute = f.action != Fault::Action::Nak && f.action != Fault::Action::Silence;
    Handler h = handler;
    std::optional<Reply> scripted;
    if (auto it = scripts.find(p.cmd); execute && it != scripts.end() && !it->second.empty()) {
      scripted = std::move(it->second.front());
      it->second.pop_front();
    }
    lk.unlock();
    record(std::move(fr));
    if (!execute) {
      send_answer(l, {}, f, fmt);
      return;
    }
    Reply r;
    if (scripted) {
      r = std::move(*scripted);
    } else if (h) {
      try {
        r = h(p.cmd, p.data);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "varnik_sim: handler of command 0x%X threw: %s\n", p.cmd, e.what());
        write_all(l, std::string(1, static_cast<char>(codec::kNak)));
        return;
      } catch (...) {
        std::fprintf(stderr, "varnik_sim: handler of command 0x%X threw\n", p.cmd);
        write_all(l, std::string(1, static_cast<char>(codec::kNak)));
        return;
      }
    } else if (fmt == Format::Type2) {
      r.data = "0";
    }
    lk.lock();
    executed.push_back(p.cmd);
    const std::string st = r.status ? *r.status : std::string(status.begin(), status.end());
    std::string answer = codec::build_answer(fmt, p.seq, p.cmd, r.data, st);
    cache_valid = true;
    cache_seq = p.seq;
    cache_cmd = p.cmd;
    cache_answer = answer;
    lk.unlock();
    changed.notify_all();
    send_answer(l, std::move(answer), f, fmt);
  }

  void handle_raw(Link& l, std::string bytes) {
    std::unique_lock lk(m);
    RawHandler h = raw_handler;
    const Format fmt = format;
    raw_reqs.push_back(bytes);
    const Fault f = take_fault(std::nullopt);
    lk.unlock();
    changed.notify_all();
    if (!h) return;
    std::string answer;
    try {
      answer = h(bytes);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "varnik_sim: raw handler threw: %s\n", e.what());
      return;
    } catch (...) {
      std::fprintf(stderr, "varnik_sim: raw handler threw\n");
      return;
    }
    if (answer.empty() && f.action == Fault::Action::Answer) return;
    Fault plain = f;
    plain.corrupt = Corrupt::None;  // a raw answer has no fields to spoil
    send_answer(l, std::move(answer), plain, fmt);
  }

  // Takes every complete unit off the link's input and answers it.
  void process(Link& l) {
    while (!stopping && l.fd >= 0 && !l.in.empty()) {
      std::unique_lock lk(m);
      const bool raw = static_cast<bool>(raw_handler);
      const Format fmt = format;
      const int timeout = frame_timeout_ms;
      lk.unlock();
      const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - l.last_rx).count();
      if (raw) {
        if (idle < kRawBurstGapMs) return;
        handle_raw(l, std::exchange(l.in, {}));
        return;
      }
      Unit u = next_unit(fmt, l.in);
      if (u.kind == Unit::NeedMore) {
        if (idle < timeout) return;
        // Cut off: what has come counts as one (invalid) frame or as bytes outside a frame.
        u = {static_cast<std::uint8_t>(l.in[0]) == codec::kPreamble ? Unit::Frame : Unit::Junk, l.in.size()};
      }
      std::string bytes = l.in.substr(0, u.size);
      l.in.erase(0, u.size);
      if (u.kind == Unit::Junk) {
        Frame fr;
        fr.raw = std::move(bytes);
        fr.error = FrameError::Preamble;
        fr.via = l.kind;
        record(std::move(fr));
      } else {
        handle_frame(l, std::move(bytes));
      }
    }
  }

  // Reads what is there; false when the peer closed.
  bool read_link(Link& l) {
    char buf[4096];
    for (;;) {
      ssize_t n = ::read(l.fd, buf, sizeof buf);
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

  void accept_client(int lfd) {
    int c = ::accept4(lfd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (c < 0) return;
    int one = 1;
    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard lk(m);
    tcp.fd = c;
    tcp.in.clear();
    ++accepts;
  }

  void serve() {
    while (!stopping) {
      {
        std::lock_guard lk(m);
        if (drop_client) {
          close_fd(tcp.fd);
          tcp.in.clear();
          drop_client = false;
        }
        if (pty_new >= 0) pty.fd = std::exchange(pty_new, -1);
      }
      std::array<pollfd, 4> p{};
      int n = 0;
      p[n++] = {wake_r, POLLIN, 0};
      int i_listen = -1, i_tcp = -1, i_pty = -1;
      int lfd = -1;
      {
        lfd = listen_fd;
        std::lock_guard lk(m);
        // One client at a time: further clients wait in the backlog until this one leaves.
        if (listen_fd >= 0 && tcp.fd < 0) i_listen = n, p[n++] = {listen_fd, POLLIN, 0};
        if (tcp.fd >= 0) i_tcp = n, p[n++] = {tcp.fd, POLLIN, 0};
        if (pty.fd >= 0) i_pty = n, p[n++] = {pty.fd, POLLIN, 0};
      }
      if (::poll(p.data(), static_cast<nfds_t>(n), kPollSliceMs) < 0 && errno != EINTR) break;
      if (p[0].revents & POLLIN) {
        char buf[64];
        while (::read(wake_r, buf, sizeof buf) > 0) {
        }
      }
      if (stopping) break;
      if (i_listen >= 0 && (p[i_listen].revents & POLLIN)) accept_client(lfd);
      if (i_tcp >= 0 && (p[i_tcp].revents & (POLLIN | POLLHUP | POLLERR))) {
        // A client that has gone cannot read an answer: what it sent last is dropped.
        if (!read_link(tcp)) drop_tcp();
      }
      if (i_pty >= 0) {
        if (p[i_pty].revents & POLLIN)
          read_link(pty);
        else if (p[i_pty].revents & (POLLHUP | POLLERR))
          pause(kPollSliceMs);  // not expected while the slave is held open; avoid spinning
      }
      process(tcp);
      process(pty);
    }
  }
};

Simulator::Simulator(Format format) : impl_(std::make_unique<Impl>(format)) {}
Simulator::~Simulator() = default;

std::uint16_t Simulator::listen_tcp(std::uint16_t port) {
  std::lock_guard lk(impl_->m);
  if (impl_->listen_fd >= 0) return impl_->port;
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
  impl_->listen_fd = s;
  impl_->port = ntohs(a.sin_port);
  impl_->ensure_thread();
  impl_->wake();
  return impl_->port;
}

std::string Simulator::open_pty() {
  std::lock_guard lk(impl_->m);
  if (!impl_->pty_path.empty()) return impl_->pty_path;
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
  impl_->pty_new = mfd;
  impl_->pty_slave = sfd;
  impl_->pty_path = name;
  impl_->ensure_thread();
  impl_->wake();
  return impl_->pty_path;
}

std::uint16_t Simulator::tcp_port() const {
  std::lock_guard lk(impl_->m);
  return impl_->port;
}
std::string Simulator::pty_path() const {
  std::lock_guard lk(impl_->m);
  return impl_->pty_path;
}
bool Simulator::tcp_client_connected() const {
  std::lock_guard lk(impl_->m);
  return impl_->tcp.fd >= 0;
}
std::size_t Simulator::tcp_connections() const {
  std::lock_guard lk(impl_->m);
  return impl_->accepts;
}
void Simulator::close_tcp_client() {
  {
    std::lock_guard lk(impl_->m);
    impl_->drop_client = true;
  }
  impl_->wake();
}
void Simulator::stop() { impl_->shutdown(); }

void Simulator::set_format(Format f) {
  std::lock_guard lk(impl_->m);
  impl_->format = f;
}
Format Simulator::format() const {
  std::lock_guard lk(impl_->m);
  return impl_->format;
}
void Simulator::set_handler(Handler h) {
  std::lock_guard lk(impl_->m);
  impl_->handler = std::move(h);
}
void Simulator::push_replies(std::uint16_t cmd, const std::vector<Reply>& replies) {
  std::lock_guard lk(impl_->m);
  auto& queue = impl_->scripts[cmd];
  queue.insert(queue.end(), replies.begin(), replies.end());
}
void Simulator::clear_replies() {
  std::lock_guard lk(impl_->m);
  impl_->scripts.clear();
}
std::size_t Simulator::pending_replies(std::uint16_t cmd) const {
  std::lock_guard lk(impl_->m);
  const auto it = impl_->scripts.find(cmd);
  return it == impl_->scripts.end() ? 0 : it->second.size();
}
void Simulator::set_status(std::size_t index, std::uint8_t value) {
  std::lock_guard lk(impl_->m);
  if (index < impl_->status.size()) impl_->status[index] = value;
}
void Simulator::set_status_bytes(const std::string& bytes) {
  std::lock_guard lk(impl_->m);
  for (std::size_t i = 0; i < bytes.size() && i < impl_->status.size(); ++i)
    impl_->status[i] = static_cast<std::uint8_t>(bytes[i]);
}
std::string Simulator::status_bytes() const {
  std::lock_guard lk(impl_->m);
  return std::string(impl_->status.begin(), impl_->status.begin() + codec::status_count(impl_->format));
}
void Simulator::set_invalid_answer(InvalidAnswer a) {
  std::lock_guard lk(impl_->m);
  impl_->invalid = a;
}
void Simulator::set_frame_timeout_ms(int ms) {
  std::lock_guard lk(impl_->m);
  impl_->frame_timeout_ms = std::max(ms, 1);
}
void Simulator::clear_cache() {
  std::lock_guard lk(impl_->m);
  impl_->cache_valid = false;
  impl_->cache_answer.clear();
}

void Simulator::push_fault(const Fault& f) {
  std::lock_guard lk(impl_->m);
  impl_->faults.push_back(f);
}
void Simulator::set_persistent_fault(std::optional<Fault> f) {
  std::lock_guard lk(impl_->m);
  impl_->persistent = std::move(f);
}
void Simulator::clear_faults() {
  std::lock_guard lk(impl_->m);
  impl_->faults.clear();
  impl_->persistent.reset();
}
std::size_t Simulator::pending_faults() const {
  std::lock_guard lk(impl_->m);
  return impl_->faults.size();
}

void Simulator::set_raw_handler(RawHandler h) {
  std::lock_guard lk(impl_->m);
  impl_->raw_handler = std::move(h);
}
void Simulator::set_raw_answer(std::string bytes) {
  set_raw_handler([bytes = std::move(bytes)](const std::string&) { return bytes; });
}
std::vector<std::string> Simulator::raw_requests() const {
  std::lock_guard lk(impl_->m);
  return impl_->raw_reqs;
}

std::vector<Frame> Simulator::frames() const {
  std::lock_guard lk(impl_->m);
  return impl_->frames;
}
std::size_t Simulator::frame_count() const {
  std::lock_guard lk(impl_->m);
  return impl_->frames.size();
}
std::optional<Frame> Simulator::last_frame() const {
  std::lock_guard lk(impl_->m);
  if (impl_->frames.empty()) return std::nullopt;
  return impl_->frames.back();
}
std::size_t Simulator::executions() const {
  std::lock_guard lk(impl_->m);
  return impl_->executed.size();
}
std::size_t Simulator::executions(std::uint16_t cmd) const {
  std::lock_guard lk(impl_->m);
  return static_cast<std::size_t>(std::count(impl_->executed.begin(), impl_->executed.end(), cmd));
}
std::vector<std::uint16_t> Simulator::executed_commands() const {
  std::lock_guard lk(impl_->m);
  return impl_->executed;
}
void Simulator::clear_records() {
  std::lock_guard lk(impl_->m);
  impl_->frames.clear();
  impl_->raw_reqs.clear();
  impl_->executed.clear();
}
bool Simulator::wait_for_frames(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lk(impl_->m);
  return impl_->changed.wait_for(lk, timeout, [&] { return impl_->frames.size() >= n; });
}
bool Simulator::wait_for_raw_requests(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lk(impl_->m);
  return impl_->changed.wait_for(lk, timeout, [&] { return impl_->raw_reqs.size() >= n; });
}

}  // namespace varnik::sim
