// A TCP client on POSIX sockets: connect with a time-out (non-blocking connect and poll),
// reads bounded by a read time-out (1000 ms unless set; a negative value: no limit), its
// own input buffer for the "input buffer is empty" test and for clearing, writes that
// never raise SIGPIPE, and detection of the peer closing the connection (reported as a
// failed read). Every wait (connect, read, room to send) polls the socket together with a
// cancel signal (setCancelSignal): once it is raised they all end at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/cancel_signal.hpp"
#include "platform/file_io.hpp"

namespace varnik::platform {

class TcpClient {
 public:
  // Cancelled: the cancel signal is raised (nothing was waited for).
  enum class ReadResult { Ok, TimedOut, Closed, Error, Cancelled };

  TcpClient() = default;
  ~TcpClient();
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  int connectTimeoutMs() const { return connectTimeoutMs_; }
  void setConnectTimeoutMs(int ms) { connectTimeoutMs_ = ms; }
  int readTimeoutMs() const { return readTimeoutMs_; }
  void setReadTimeoutMs(int ms) { readTimeoutMs_ = ms; }
  // Bound of each wait for room to send while the peer does not take the data (10000 ms).
  int writeTimeoutMs() const { return writeTimeoutMs_; }
  void setWriteTimeoutMs(int ms) { writeTimeoutMs_ = ms; }

  // Connects to host (a name or an address) and port; false on refusal, time-out or a name
  // that does not resolve, with lastError() "<host>:<port>: <the system's reason>". A name
  // under the reserved domain "invalid" is refused without asking a name server. An open
  // connection is closed first.
  bool connect(const std::string& host, std::uint16_t port);
  void disconnect();
  // The socket is open and the peer has not closed it (while bytes it sent before closing
  // wait in the buffer, the connection still counts as connected). Takes in what has
  // arrived without waiting.
  bool connected();
  bool isOpen() const { return fd_.valid(); }
  // Open, and not known to be closed by the peer with nothing left to read. Asks the
  // socket nothing: for the hot path of every read and write.
  bool usable() const { return fd_.valid() && !(peerClosed_ && inpos_ == inbuf_.size()); }
  // Bytes taken in and not yet read; asks the socket nothing.
  std::size_t buffered() const { return inbuf_.size() - inpos_; }

  // One byte, waiting up to the read time-out.
  ReadResult readByte(std::uint8_t& b);
  // Exactly n bytes, each wait bounded by the read time-out; returns the count read and
  // sets `result` to why it stopped short (Ok when all n came).
  std::size_t read(void* buffer, std::size_t n, ReadResult& result);
  // Whether input is buffered or arrives within timeoutMs.
  bool checkReadable(int timeoutMs);
  // No byte is buffered or waiting in the socket.
  bool inputBufferEmpty();
  // Drops the buffered bytes and whatever has arrived in the socket.
  void clearInput();
  // Writes all n bytes; returns the count written (short on an error or a closed peer).
  std::size_t write(const void* buffer, std::size_t n);

  // The signal whose raising ends the waits (nullptr: none); it must outlive the client's use.
  void setCancelSignal(const CancelSignal* signal) { cancel_ = signal; }
  const CancelSignal* cancelSignal() const { return cancel_; }

  const std::string& lastError() const { return lastError_; }

 private:
  // Takes in what the socket holds, waiting up to timeoutMs (-1: no limit, 0: none).
  ReadResult fill(int timeoutMs);
  void fail(const std::string& what, int err);

  UniqueFd fd_;
  const CancelSignal* cancel_ = nullptr;
  bool justProbedEmpty_ = false;  // the last socket call was a zero-wait read that found nothing
  bool peerClosed_ = false;
  int connectTimeoutMs_ = 5000;
  int readTimeoutMs_ = 1000;
  int writeTimeoutMs_ = 10000;
  std::string inbuf_;
  std::size_t inpos_ = 0;
  std::string lastError_;
};

}  // namespace varnik::platform
