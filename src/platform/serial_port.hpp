// A serial port on termios. The port is opened O_NOCTTY and locked (TIOCEXCL and flock),
// so a second open of the same device fails as it does on Windows; it is always put into
// raw mode (no line editing, echo, signals or character translation), while speed, byte
// size, parity and stop bits keep what the driver reports until configure() sets them.
//
// Port numbers: port n opens the device that platform/serial_port_names.hpp gives for it
// (the variable VARNIK_COM<n>, else the ports file, else /dev/ttyS<n-1>).
//
// Reads are served from a small buffer that one read() fills with all that has arrived,
// so a caller that takes one byte at a time costs no system call per byte.
//
// Time-outs follow the Windows COMMTIMEOUTS rules, mapped onto poll():
// - ReadIntervalTimeout = MAXDWORD with both read totals 0: a read returns at once with
//   what has arrived (possibly nothing).
// - ReadIntervalTimeout = MAXDWORD, ReadTotalTimeoutMultiplier = MAXDWORD and a constant
//   between 0 and MAXDWORD: returns at once when something has arrived, else waits up to
//   the constant for the first byte and returns what arrived with it.
// - otherwise a read of n bytes ends when n bytes have come, when the total time-out
//   (multiplier x n + constant ms, if either is non-zero) has run out, or when, after the
//   first byte, the gap before the next one exceeds ReadIntervalTimeout (if non-zero).
//   With all three 0 a read waits until n bytes have come.
// - a write of n bytes may take WriteTotalTimeoutMultiplier x n + WriteTotalTimeoutConstant
//   ms (no limit when both are 0); what is written by then counts.
//
// Once a cancel signal (setCancelSignal) is raised, every wait of a read or write ends at
// once: the call returns the count it has (-1 for none), lastErrno() ECANCELED; a read that
// does not wait still hands out what has arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/cancel_signal.hpp"
#include "platform/file_io.hpp"

namespace varnik::platform {

struct CommTimeouts {
  std::uint32_t ReadIntervalTimeout = 0;
  std::uint32_t ReadTotalTimeoutMultiplier = 0;
  std::uint32_t ReadTotalTimeoutConstant = 0;
  std::uint32_t WriteTotalTimeoutMultiplier = 0;
  std::uint32_t WriteTotalTimeoutConstant = 0;
};

inline constexpr std::uint32_t kMaxDword = 0xFFFFFFFFu;

// Line settings with the Windows codes: parity 0 none, 1 odd, 2 even, 3 mark, 4 space;
// stop bits 0 one, 1 one and a half (two on Linux; five-bit bytes get 1.5), 2 two.
struct SerialLineSettings {
  std::uint32_t baudRate = 0;
  std::uint8_t byteSize = 8;  // 5..8
  std::uint8_t parity = 0;
  std::uint8_t stopBits = 0;
  bool xonXoff = false;  // software flow control (reported; configure() turns it off)
  bool rtsCts = false;   // hardware flow control (reported; configure() turns it off)
  std::uint8_t xonChar = 0x11;
  std::uint8_t xoffChar = 0x13;
};

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // The device path of port n by the rule above; empty for n < 1.
  static std::string devicePath(int portNumber);

  // Opens and locks the device; false when it does not exist, is not a terminal, or is held
  // by another open, with lastError() "<device path>: <the system's reason>" (or, for a port
  // the ports file names wrongly, where and what is wrong).
  bool open(int portNumber);
  bool openPath(const std::string& path);
  // Releases the device; false when the system reported a failure (the descriptor is
  // released all the same).
  bool close();
  bool isOpen() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }

  // The settings the driver reports.
  bool getSettings(SerialLineSettings& out) const;
  // Raw mode with the given speed, size, parity and stop bits, no flow control. Any speed
  // the driver takes, also one without a termios constant (14400, 56000, 128000, 256000),
  // which is set by its number of bits per second. False (errno kept) for the speed 0, a
  // speed the driver refuses, or a size or code the line cannot take.
  bool configure(const SerialLineSettings& s);

  void setTimeouts(const CommTimeouts& t) { timeouts_ = t; }
  const CommTimeouts& timeouts() const { return timeouts_; }

  // Raises or clears a modem line. A device without modem lines (a pseudo-terminal) takes
  // the request as a no-op and true is returned.
  bool setDtr(bool on);
  bool setRts(bool on);

  // Discards what the driver holds in both directions and the read buffer.
  bool purge();

  // Reads up to n bytes by the time-out rules; returns the count, -1 on an error.
  long read(void* buffer, std::size_t n);
  // Writes n bytes within the write time-out; returns the count written, -1 on an error.
  long write(const void* buffer, std::size_t n);
  // Bytes waiting in the read buffer (already taken from the driver).
  std::size_t buffered() const { return end_ - begin_; }
  // Whether a byte is waiting or arrives within timeoutMs (it is then buffered); a pause
  // between reads that ends as soon as input comes.
  bool waitReadable(int timeoutMs) { return buffered() > 0 || fill(timeoutMs) > 0; }

  // The signal whose raising ends the waits (nullptr: none); it must outlive the port's use.
  void setCancelSignal(const CancelSignal* signal) { cancel_ = signal; }
  bool cancelled() const { return raised(cancel_); }

  // Text of the last failure (for logs).
  const std::string& lastError() const { return lastError_; }
  int lastErrno() const { return lastErrno_; }

 private:
  bool fail(const char* what);
  // Waits up to timeoutMs (-1: no limit) for input and fills the buffer with one read();
  // returns the count added, 0 on time-out, -1 on an error or once the signal is raised.
  long fill(int timeoutMs);
  // Waits up to timeoutMs (-1: no limit) for `events` on the port; 1 when some came (what
  // came in `revents`), 0 on time-out, -1 on an error or once the signal is raised (errno
  // ECANCELED, in lastError()).
  int waitFor(short events, int timeoutMs, short& revents);
  bool modemLine(int bit, bool on);

  UniqueFd fd_;
  const CancelSignal* cancel_ = nullptr;
  std::string path_;
  CommTimeouts timeouts_{};
  unsigned char buf_[4096];
  std::size_t begin_ = 0, end_ = 0;
  std::string lastError_;
  int lastErrno_ = 0;
};

}  // namespace varnik::platform
