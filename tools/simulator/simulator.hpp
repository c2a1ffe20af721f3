// Device simulator: plays a fiscal device on a loopback TCP port and/or a pseudo-terminal so
// that the device engine can be tested end to end over real transports.
//
// Behaviour of the simulated device:
// - A valid request is executed once (the handler is called) and answered with the same SEQ
//   and CMD, the handler's data and the status bytes (0x80 each unless set otherwise).
//   Without a handler the data is empty (Type1) or "0", the error-code field (Type2).
// - A request with the same SEQ and CMD as the last executed one is answered again from the
//   cache without executing it (executions() stays, frame_count() moves).
// - An invalid request (bad preamble-framed LEN, SEQ, CMD, postamble, BCC, terminator, or a
//   frame cut off for longer than frame_timeout_ms) gets a NAK (0x15) by default, or nothing
//   with set_invalid_answer(InvalidAnswer::Silence). Bytes outside any frame (before a
//   preamble) are recorded as an invalid frame with FrameError::Preamble and never answered.
// - Faults are queued one per answer (including answers from the cache and raw answers): each
//   answer takes the first queued fault that fits its command. An answer that found none in
//   the queue takes the first persistent fault that fits it.
// - In raw mode (a raw handler is set) whatever arrives is collected until a short pause and
//   answered with the handler's bytes as they are.
//
// One background thread serves both transports; every wait is bounded and stop() or the
// destructor end it promptly. All public members are thread-safe. Handlers run on the
// serving thread without the simulator's lock held, so they may call back into it; a handler
// that throws gets its request a NAK (and the message goes to standard error).
//
// The parts: the wire format (codec.hpp), the device's behaviour (device.hpp), fault injection
// (faults.hpp) and the transports with their serving thread (transports.hpp); this class puts
// them together.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "simulator/codec.hpp"
#include "simulator/device.hpp"
#include "simulator/faults.hpp"

namespace varnik::sim {

class Simulator {
 public:
  explicit Simulator(Format format = Format::Type1);
  ~Simulator();  // stop()
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // --- transports (each starts the serving thread if needed; throw std::system_error) ---
  // Listen on 127.0.0.1:port (0 = any free port); returns the port.
  std::uint16_t listen_tcp(std::uint16_t port = 0);
  // Open a pseudo-terminal; returns the slave's path (e.g. "/dev/pts/3").
  std::string open_pty();
  std::uint16_t tcp_port() const;  // 0 when not listening
  std::string pty_path() const;    // empty when none
  bool tcp_client_connected() const;
  std::size_t tcp_connections() const;  // clients accepted so far
  void close_tcp_client();              // drop the current TCP client (if any)
  // Ends the serving thread and closes every transport. Idempotent.
  void stop();

  // --- device behaviour ---
  void set_format(Format f);
  Format format() const;
  void set_handler(Handler h);  // nullptr: default answers
  // Answer script: the next executions of `cmd` answer with these replies, in order, before
  // the handler is asked (queued after replies pushed before); when they are used up, the
  // handler or the default answer follows.
  void push_replies(std::uint16_t cmd, const std::vector<Reply>& replies);
  void clear_replies();
  std::size_t pending_replies(std::uint16_t cmd) const;
  // Status bytes of every answer (index 0..7; Type1 sends the first six).
  void set_status(std::size_t index, std::uint8_t value);
  void set_status_bytes(const std::string& bytes);  // from byte 0; missing ones unchanged
  std::string status_bytes() const;                 // the format's count of bytes
  void set_invalid_answer(InvalidAnswer a);
  // Frames cut off for this long are taken as complete (and invalid). Default 200 ms.
  void set_frame_timeout_ms(int ms);
  void clear_cache();  // forget the last answer (the next request is executed)

  // --- faults ---
  void push_fault(const Fault& f);
  void set_persistent_fault(std::optional<Fault> f);  // the only one; nullopt: none
  // One more persistent fault: an answer that found none in the queue takes the first
  // persistent fault that fits its command.
  void add_persistent_fault(const Fault& f);
  void clear_faults();  // the queue and the persistent fault
  std::size_t pending_faults() const;

  // --- raw exchange ---
  void set_raw_handler(RawHandler h);      // nullptr: back to framed mode
  void set_raw_answer(std::string bytes);  // raw mode answering every burst with `bytes`
  std::vector<std::string> raw_requests() const;

  // --- records ---
  std::vector<Frame> frames() const;
  std::size_t frame_count() const;
  std::optional<Frame> last_frame() const;
  std::size_t executions() const;                        // handler calls (all commands)
  std::size_t executions(std::uint16_t cmd) const;       // handler calls of one command
  std::vector<std::uint16_t> executed_commands() const;  // in order
  void clear_records();                                  // frames, raw requests and execution counters
  // Waits (bounded) until frame_count() >= n; true when reached.
  bool wait_for_frames(std::size_t n, std::chrono::milliseconds timeout) const;
  // Waits (bounded) until raw_requests().size() >= n; true when reached.
  bool wait_for_raw_requests(std::size_t n, std::chrono::milliseconds timeout) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace varnik::sim
