// Points in local time for the transaction queue: creation, execution and expiry times that
// are compared and moved by minutes. Kept as whole milliseconds of the local calendar, read
// through the Clock layer, so a test with a fake clock moves them without waiting.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "platform/clock.hpp"

namespace varnik::device {

class TDateTime {
 public:
  TDateTime() = default;
  explicit TDateTime(const platform::LocalDateTime& local);

  // The current local date and time of the clock.
  static TDateTime Now() { return TDateTime(platform::localNow()); }

  TDateTime plusMinutes(std::int64_t minutes) const;
  platform::LocalDateTime local() const;
  // Date, blank and time in the current format settings.
  std::u16string text() const;

  auto operator<=>(const TDateTime&) const = default;

 private:
  std::int64_t ms_ = 0;  // milliseconds since 1 January 1970 of the local calendar
};

}  // namespace varnik::device
