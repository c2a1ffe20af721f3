// Monotonic milliseconds, local date and time, and sleeping; replaceable in tests so that
// time-outs are tested fast.
#pragma once

#include <cstdint>

namespace varnik::platform {

struct LocalDateTime {
  int year = 0, month = 0, day = 0;  // month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  int dayOfWeek = 0;  // 0 = Sunday
  bool isDst = false;
};

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual std::uint64_t nowMs() = 0;  // monotonic
  virtual LocalDateTime localNow() = 0;
  virtual void sleepMs(std::uint32_t ms) = 0;
};

// The process-wide clock; the system clock unless a test installed another.
ClockSource& clock();
// Installs `source` (nullptr: back to the system clock). Returns the previous one.
ClockSource* setClock(ClockSource* source);

inline std::uint64_t tickCount() { return clock().nowMs(); }
inline LocalDateTime localNow() { return clock().localNow(); }
inline void sleepFor(std::uint32_t ms) { clock().sleepMs(ms); }

}  // namespace varnik::platform
