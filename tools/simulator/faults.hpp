// Fault injection of the device simulator: what may go wrong with one answer (Fault), the
// queue of faults waiting for answers (FaultQueue) and how a fault turns an answer into the
// bytes and pauses that go on the wire (wire_plan). Nothing here touches a file descriptor or
// sleeps; the transports carry out the plan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "simulator/codec.hpp"

namespace varnik::sim {

// Which field of an answer a corruption spoils (the BCC is recomputed for all others so that
// only the named field is wrong).
enum class Corrupt { None, Len, Seq, Cmd, Separator, Postamble, Bcc, Terminator };

// What happens to one answer. Fields combine (e.g. SYNs, then a dribbled answer).
struct Fault {
  enum class Action {
    Answer,            // send the answer (possibly corrupted / dribbled)
    Nak,               // send 0x15 instead of the answer; the command is not executed
    Silence,           // send nothing; the command is not executed
    DropAfterExecute,  // execute and cache, send nothing (a repeat gets the cached answer)
    CloseMidAnswer,    // send the first close_after bytes, then close the TCP client
                       // (on the pty: the rest is just never sent)
    CutOff,            // execute, send the first close_after bytes and never the rest; the
                       // connection stays open
  };
  Action action = Action::Answer;
  int delay_ms = 0;       // pause before anything is sent
  int syn_count = 0;      // SYN (0x16) bytes before the answer
  int syn_gap_ms = 0;     // pause after each SYN
  int foreign_count = 0;  // foreign bytes (0x55) before the answer
  Corrupt corrupt = Corrupt::None;
  std::size_t chunk = 0;        // > 0: send the answer in chunks of this many bytes
  int chunk_gap_ms = 0;         // pause between chunks
  std::size_t close_after = 0;  // CloseMidAnswer, CutOff: bytes sent first (0: half the answer)
  // Set: only an answer of this command takes the fault; answers of other commands (such as
  // the engine's opening status command 0x4A) pass it by and leave it queued. Raw answers
  // take only faults without a command.
  std::optional<std::uint16_t> only_cmd{};

  // This fault, restricted to answers of `cmd`.
  Fault for_command(std::uint16_t cmd) const {
    Fault f = *this;
    f.only_cmd = cmd;
    return f;
  }
  // Whether the command is executed when its answer takes this fault.
  bool executes() const { return action != Action::Nak && action != Action::Silence; }

  static Fault delay(int ms);
  static Fault syn(int count, int gap_ms);
  static Fault nak();
  static Fault silence();
  static Fault foreign(int count);
  static Fault corrupted(Corrupt field);
  static Fault dribble(std::size_t chunk_bytes, int gap_ms);
  static Fault drop_after_execute();
  static Fault close_mid_answer(std::size_t bytes_first = 0);
  static Fault cut_off(std::size_t bytes_first = 0);
};

// Faults waiting for answers. Each answer takes the first queued fault that fits its command;
// one that finds none takes the first persistent fault that fits (persistent faults stay).
// Thread-safe.
class FaultQueue {
 public:
  void push(const Fault& f);
  void set_persistent(std::optional<Fault> f);  // the only persistent fault (nullopt: none)
  void add_persistent(const Fault& f);          // one more, after those there are
  void clear();                                 // the queue and the persistent faults
  std::size_t pending() const;
  // The fault for the next answer of `cmd` (nullopt: a raw answer); Fault{} when none fits.
  Fault take(std::optional<std::uint16_t> cmd);

 private:
  mutable std::mutex m_;
  std::deque<Fault> queued_;
  std::vector<Fault> persistent_;
};

// One step on the wire: wait `pause_ms`, then send `bytes` (may be empty).
struct WireStep {
  int pause_ms = 0;
  std::string bytes;
};

struct WirePlan {
  std::vector<WireStep> steps;
  bool close_tcp = false;  // close the TCP client after the steps
};

// How `answer` goes on the wire under `f`. `answer` is what the device answers (a frame of
// `format`, raw bytes, or empty when the command was not executed); a Nak or Silence fault
// replaces it, a corruption spoils one of its fields.
WirePlan wire_plan(Format format, std::string answer, const Fault& f);

// `answer` (a well-formed answer of `format`) with exactly the named field spoiled.
std::string corrupt_answer(Format format, std::string answer, Corrupt what);

}  // namespace varnik::sim
