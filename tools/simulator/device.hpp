// The simulated device's behaviour: one request in, one answer out. It parses a request, asks
// the fault queue whether the command is executed, answers a repeat (same SEQ and CMD as the
// last executed request) from its cache, takes scripted replies before the handler, and keeps
// the records of what it received and executed. No file descriptors, no threads, no waits on
// the wire: the transports hand it what arrived and send what it answers.
//
// Thread-safe; the handlers run without the device's lock held, so they may call back into it.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "simulator/codec.hpp"
#include "simulator/faults.hpp"

namespace varnik::sim {

// What a handler answers to one executed command.
struct Reply {
  std::string data;                   // data field bytes
  std::optional<std::string> status;  // override of the status bytes for this answer only

  Reply() = default;
  Reply(std::string d) : data(std::move(d)) {}  // NOLINT: implicit on purpose
  Reply(const char* d) : data(d) {}             // NOLINT: implicit on purpose
  Reply(std::string d, std::string s) : data(std::move(d)), status(std::move(s)) {}
};

using Handler = std::function<Reply(std::uint16_t cmd, const std::string& data)>;
// Raw mode: the bytes received (one burst) -> the bytes to send back (may be empty: no answer).
using RawHandler = std::function<std::string(const std::string& received)>;

// Type2 data field: the error code first, then the fields, joined with TAB (no trailing TAB).
std::string type2_fields(int error_code, const std::vector<std::string>& fields = {});

enum class Transport { Tcp, Pty };

enum class InvalidAnswer { Nak, Silence };

// One received request frame (or burst of bytes outside a frame).
struct Frame {
  std::string raw;  // bytes as received
  FrameError error = FrameError::None;
  std::uint8_t seq = 0;   // valid frames only
  std::uint16_t cmd = 0;  // valid frames only
  std::string data;       // valid frames only
  bool repeat = false;    // answered from the cache, not executed
  Transport via = Transport::Tcp;
  bool valid() const { return error == FrameError::None; }
};

class Device {
 public:
  explicit Device(Format format);

  // --- behaviour ---
  void set_format(Format f);
  Format format() const;
  void set_handler(Handler h);
  void push_replies(std::uint16_t cmd, const std::vector<Reply>& replies);
  void clear_replies();
  std::size_t pending_replies(std::uint16_t cmd) const;
  void set_status(std::size_t index, std::uint8_t value);
  void set_status_bytes(const std::string& bytes);
  std::string status_bytes() const;
  void set_invalid_answer(InvalidAnswer a);
  void set_frame_timeout_ms(int ms);
  void clear_cache();
  void set_raw_handler(RawHandler h);

  // How a transport cuts its input into units for the device.
  struct Reading {
    Format format;
    bool raw;              // raw mode: a pause ends one burst
    int frame_timeout_ms;  // a frame cut off this long counts as complete
  };
  Reading reading() const;

  // What goes back for one unit of input: `bytes` sent the way `fault` says.
  struct Outcome {
    std::string bytes;
    Fault fault;
    Format format = Format::Type1;
  };
  // One request frame (valid or not) that arrived over `via`.
  Outcome on_frame(std::string bytes, Transport via, FaultQueue& faults);
  // Bytes outside any frame: recorded, never answered.
  void on_stray(std::string bytes, Transport via);
  // Raw mode: one burst of bytes.
  Outcome on_burst(std::string bytes, FaultQueue& faults);

  // --- records ---
  std::vector<Frame> frames() const;
  std::size_t frame_count() const;
  std::optional<Frame> last_frame() const;
  std::vector<std::string> raw_requests() const;
  std::size_t executions() const;
  std::size_t executions(std::uint16_t cmd) const;
  std::vector<std::uint16_t> executed_commands() const;
  void clear_records();
  bool wait_for_frames(std::size_t n, std::chrono::milliseconds timeout) const;
  bool wait_for_raw_requests(std::size_t n, std::chrono::milliseconds timeout) const;

 private:
  void record(Frame fr);

  mutable std::mutex m_;
  mutable std::condition_variable changed_;  // the records grew

  Format format_;
  Handler handler_;
  RawHandler raw_handler_;
  std::map<std::uint16_t, std::deque<Reply>> scripts_;
  std::array<std::uint8_t, 8> status_{};
  InvalidAnswer invalid_ = InvalidAnswer::Nak;
  int frame_timeout_ms_ = 200;
  bool cache_valid_ = false;
  std::uint8_t cache_seq_ = 0;
  std::uint16_t cache_cmd_ = 0;
  std::string cache_answer_;

  std::vector<Frame> frames_;
  std::vector<std::string> raw_reqs_;
  std::vector<std::uint16_t> executed_;
};

}  // namespace varnik::sim
