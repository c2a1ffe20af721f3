#include "platform/serial_port.hpp"

#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/serial_port_names.hpp"
#include "platform/serial_speed.hpp"

namespace varnik::platform {

namespace {

struct Speed {
  std::uint32_t baud;
  speed_t code;
};

constexpr Speed kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

using SteadyClock = std::chrono::steady_clock;

std::int64_t msSince(SteadyClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
}

// Remaining milliseconds of a budget for poll (0 once spent).
int remaining(std::uint64_t budget, SteadyClock::time_point start) {
  const std::int64_t left = static_cast<std::int64_t>(budget) - msSince(start);
  if (left <= 0) return 0;
  return left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left);
}

// Raw mode that keeps the character size and parity as they are.
void makeRaw(termios& t) {
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag |= CREAD | CLOCAL;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
}

}  // namespace

SerialPort::~SerialPort() { close(); }

std::string SerialPort::devicePath(int portNumber) { return SerialPortNames::resolve(portNumber).path; }

bool SerialPort::fail(const char* what) {
  lastErrno_ = errno;
  lastError_ = std::string(what) + ": " + std::strerror(lastErrno_);
  return false;
}

bool SerialPort::open(int portNumber) {
  PortTarget target = SerialPortNames::resolve(portNumber);
  if (target.path.empty()) {
    close();
    errno = ENOENT;
    if (!target.problem.empty()) return fail(target.problem.c_str());
    return fail(("COM" + std::to_string(portNumber) + ": no such port number").c_str());
  }
  return openPath(target.path);
}

bool SerialPort::openPath(const std::string& path) {
  close();
  // Each failure names the device and the system's reason: "<path>: <reason>"; the
  // descriptor opened so far goes with `fd`.
  const auto refuse = [&](const char* what) {
    const std::string text = what != nullptr ? path + ": " + what : path;
    return fail(text.c_str());
  };
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return refuse(nullptr);
  // Exclusive use, as a Windows port opened without sharing: the flock refuses a second
  // open also to a process that TIOCEXCL does not stop.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return refuse("in use by another open");
    return refuse("lock");
  }
  termios t{};
  if (::tcgetattr(fd.get(), &t) != 0) return refuse("not a terminal");
  ::ioctl(fd.get(), TIOCEXCL);
  makeRaw(t);
  if (::tcsetattr(fd.get(), TCSANOW, &t) != 0) return refuse("raw mode");
  fd_ = std::move(fd);
  path_ = path;
  begin_ = end_ = 0;
  return true;
}

bool SerialPort::close() {
  if (!fd_) return true;
  ::ioctl(fd_.get(), TIOCNXCL);
  ::flock(fd_.get(), LOCK_UN);
  const bool ok = fd_.close();
  if (!ok) fail("close");
  path_.clear();
  begin_ = end_ = 0;
  return ok;
}

bool SerialPort::getSettings(SerialLineSettings& out) const {
  termios t{};
  if (!fd_ || ::tcgetattr(fd_.get(), &t) != 0) return false;
  const speed_t code = ::cfgetospeed(&t);
  out.baudRate = 0;
  for (const Speed& s : kSpeeds) {
    if (s.code == code) out.baudRate = s.baud;
  }
  // A rate without a constant (BOTHER) is read as its number.
  if (out.baudRate == 0 && !detail::lineSpeed(fd_.get(), out.baudRate)) out.baudRate = 0;
  switch (t.c_cflag & CSIZE) {
    case CS5:
      out.byteSize = 5;
      break;
    case CS6:
      out.byteSize = 6;
      break;
    case CS7:
      out.byteSize = 7;
      break;
    default:
      out.byteSize = 8;
      break;
  }
  if ((t.c_cflag & PARENB) == 0) {
    out.parity = 0;
  } else if ((t.c_cflag & CMSPAR) != 0) {
    out.parity = (t.c_cflag & PARODD) != 0 ? 3 : 4;
  } else {
    out.parity = (t.c_cflag & PARODD) != 0 ? 1 : 2;
  }
  out.stopBits = (t.c_cflag & CSTOPB) != 0 ? 2 : 0;
  out.xonXoff = (t.c_iflag & (IXON | IXOFF)) != 0;
  out.rtsCts = (t.c_cflag & CRTSCTS) != 0;
  out.xonChar = t.c_cc[VSTART];
  out.xoffChar = t.c_cc[VSTOP];
  return true;
}

bool SerialPort::configure(const SerialLineSettings& s) {
  if (!fd_) {
    errno = EBADF;
    return fail("configure");
  }
  termios t{};
  if (::tcgetattr(fd_.get(), &t) != 0) return fail("tcgetattr");
  speed_t code = 0;
  bool found = false;
  for (const Speed& sp : kSpeeds) {
    if (sp.baud == s.baudRate) {
      code = sp.code;
      found = true;
    }
  }
  // Any rate but 0 (which hangs the line up); one without a constant is set by its number.
  if (s.baudRate == 0 || s.byteSize < 5 || s.byteSize > 8 || s.parity > 4 || s.stopBits > 2) {
    errno = EINVAL;
    return fail("line settings");
  }
  ::cfmakeraw(&t);
  t.c_cflag |= CREAD | CLOCAL;
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  t.c_cflag |= kSizes[s.byteSize - 5];
  switch (s.parity) {
    case 1:
      t.c_cflag |= PARENB | PARODD;
      break;
    case 2:
      t.c_cflag |= PARENB;
      break;
    case 3:
      t.c_cflag |= PARENB | CMSPAR | PARODD;
      break;
    case 4:
      t.c_cflag |= PARENB | CMSPAR;
      break;
    default:
      break;
  }
  // One and a half stop bits exist on Linux only for five-bit bytes, where CSTOPB gives
  // them; otherwise it gives two.
  if (s.stopBits != 0) t.c_cflag |= CSTOPB;
  // No parity check (a byte with a parity error is passed as it came, never replaced by
  // 0x00) and no software flow control, as the line settings of the connector ask.
  t.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (!found) {
    // A rate without a constant goes with the other modes in one termios2 request.
    detail::LineModes modes{t.c_iflag, t.c_oflag, t.c_cflag, t.c_lflag};
    std::memcpy(modes.cc, t.c_cc, std::min(sizeof modes.cc, sizeof t.c_cc));
    if (!detail::setLine(fd_.get(), modes, s.baudRate)) return fail("speed");
    return true;
  }
  if (::cfsetispeed(&t, code) != 0 || ::cfsetospeed(&t, code) != 0) return fail("speed");
  if (::tcsetattr(fd_.get(), TCSANOW, &t) != 0) return fail("tcsetattr");
  return true;
}

bool SerialPort::modemLine(int bit, bool on) {
  if (!fd_) {
    errno = EBADF;
    return fail("modem line");
  }
  if (::ioctl(fd_.get(), on ? TIOCMBIS : TIOCMBIC, &bit) == 0) return true;
  // A device without modem lines (a pseudo-terminal) has nothing to switch.
  if (errno == ENOTTY || errno == EINVAL) return true;
  return fail("modem line");
}

bool SerialPort::setDtr(bool on) { return modemLine(TIOCM_DTR, on); }
bool SerialPort::setRts(bool on) { return modemLine(TIOCM_RTS, on); }

bool SerialPort::purge() {
  begin_ = end_ = 0;
  if (!fd_) {
    errno = EBADF;
    return fail("purge");
  }
  if (::tcflush(fd_.get(), TCIOFLUSH) != 0) return fail("tcflush");
  return true;
}

int SerialPort::waitFor(short events, int timeoutMs, short& revents) {
  pollfd p{fd_.get(), events, 0};
  const int r = pollUnlessRaised(p, timeoutMs, cancel_);
  revents = p.revents;
  if (r < 0) fail(errno == ECANCELED ? "wait" : "poll");
  return r;
}

long SerialPort::fill(int timeoutMs) {
  if (begin_ == end_) begin_ = end_ = 0;
  short revents = 0;
  if (const int r = waitFor(POLLIN, timeoutMs, revents); r <= 0) return r;
  // The other side is gone for now; nothing to read. The time-out still bounds the call
  // (waited out, not polled again at once); a wait without limit would never end.
  const auto hungUp = [&]() -> long {
    if (timeoutMs < 0) {
      errno = EIO;
      fail("hang-up");
      return -1;
    }
    if (timeoutMs == 0) return 0;
    // Only the signal is waited for.
    pollfd none{-1, 0, 0};
    if (pollUnlessRaised(none, timeoutMs, cancel_) < 0) {
      fail("wait");
      return -1;
    }
    return 0;
  };
  if ((revents & POLLIN) == 0) {
    if ((revents & (POLLERR | POLLNVAL)) != 0) {
      errno = EIO;
      fail("poll");
      return -1;
    }
    return hungUp();  // POLLHUP without data
  }
  if (begin_ > 0 && end_ == sizeof buf_) {
    std::memmove(buf_, buf_ + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  for (;;) {
    const ssize_t n = ::read(fd_.get(), buf_ + end_, sizeof buf_ - end_);
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      return n;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    // A hung-up line polls readable and then reads nothing (end of file, or EIO) at once,
    // again and again: taken as an empty poll, it would make every read a busy loop.
    if (n == 0 || errno == EIO) return hungUp();
    fail("read");
    return -1;
  }
}

long SerialPort::read(void* buffer, std::size_t n) {
  if (!fd_) {
    errno = EBADF;
    fail("read");
    return -1;
  }
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t got = 0;
  const auto take = [&] {
    const std::size_t k = std::min(n - got, end_ - begin_);
    std::memcpy(out + got, buf_ + begin_, k);
    begin_ += k;
    got += k;
  };
  take();
  if (got == n) return static_cast<long>(got);

  const CommTimeouts& t = timeouts_;
  // Return at once with what has arrived.
  if (t.ReadIntervalTimeout == kMaxDword && t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0) {
    if (fill(0) < 0) return -1;
    take();
    return static_cast<long>(got);
  }
  // Return at once when something has arrived, else wait for the first byte.
  if (t.ReadIntervalTimeout == kMaxDword && t.ReadTotalTimeoutMultiplier == kMaxDword &&
      t.ReadTotalTimeoutConstant > 0 && t.ReadTotalTimeoutConstant < kMaxDword) {
    if (got == 0) {
      if (fill(0) < 0) return -1;
      if (end_ == begin_ && fill(static_cast<int>(std::min<std::uint32_t>(t.ReadTotalTimeoutConstant, 0x7FFFFFFF))) < 0)
        return -1;
    }
    take();
    return static_cast<long>(got);
  }

  const bool hasTotal = t.ReadTotalTimeoutMultiplier != 0 || t.ReadTotalTimeoutConstant != 0;
  const std::uint64_t total = static_cast<std::uint64_t>(t.ReadTotalTimeoutMultiplier) * n + t.ReadTotalTimeoutConstant;
  const bool hasInterval = t.ReadIntervalTimeout != 0 && t.ReadIntervalTimeout != kMaxDword;
  const auto start = SteadyClock::now();
  while (got < n) {
    int wait = -1;
    if (hasTotal) wait = remaining(total, start);
    if (hasInterval && got > 0) {
      const int gap = static_cast<int>(std::min<std::uint32_t>(t.ReadIntervalTimeout, 0x7FFFFFFF));
      wait = wait < 0 ? gap : std::min(wait, gap);
    }
    const long r = fill(wait);
    if (r < 0) return got > 0 ? static_cast<long>(got) : -1;
    if (r == 0 && end_ == begin_) {
      if (wait >= 0) {
        // Time-out (total spent, or the gap after a byte ran out).
        if ((hasTotal && remaining(total, start) == 0) || (hasInterval && got > 0)) break;
      }
      continue;
    }
    take();
  }
  return static_cast<long>(got);
}

long SerialPort::write(const void* buffer, std::size_t n) {
  if (!fd_) {
    errno = EBADF;
    fail("write");
    return -1;
  }
  const auto* in = static_cast<const unsigned char*>(buffer);
  const bool hasTotal = timeouts_.WriteTotalTimeoutMultiplier != 0 || timeouts_.WriteTotalTimeoutConstant != 0;
  const std::uint64_t total =
      static_cast<std::uint64_t>(timeouts_.WriteTotalTimeoutMultiplier) * n + timeouts_.WriteTotalTimeoutConstant;
  const auto start = SteadyClock::now();
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(fd_.get(), in + done, n - done);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      fail("write");
      return done > 0 ? static_cast<long>(done) : -1;
    }
    const int wait = hasTotal ? remaining(total, start) : -1;
    if (hasTotal && wait == 0) break;
    short revents = 0;
    if (waitFor(POLLOUT, wait, revents) < 0) return done > 0 ? static_cast<long>(done) : -1;
  }
  return static_cast<long>(done);
}

}  // namespace varnik::platform
