#include "device/queue/date_time.hpp"

#include "platform/format_settings.hpp"

namespace varnik::device {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;

// Days since 1 January 1970 of a date of the proleptic Gregorian calendar, and back.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

}  // namespace

TDateTime::TDateTime(const platform::LocalDateTime& t)
    : ms_(daysFromCivil(t.year, t.month, t.day) * kMsPerDay +
          ((t.hour * 60 + t.minute) * 60 + t.second) * std::int64_t{1000} + t.millisecond) {}

TDateTime TDateTime::plusMinutes(std::int64_t minutes) const {
  TDateTime t = *this;
  t.ms_ += minutes * 60000;
  return t;
}

platform::LocalDateTime TDateTime::local() const {
  const std::int64_t days = ms_ >= 0 ? ms_ / kMsPerDay : (ms_ - kMsPerDay + 1) / kMsPerDay;
  std::int64_t rest = ms_ - days * kMsPerDay;
  platform::LocalDateTime t;
  civilFromDays(days, t.year, t.month, t.day);
  t.millisecond = static_cast<int>(rest % 1000);
  rest /= 1000;
  t.second = static_cast<int>(rest % 60);
  rest /= 60;
  t.minute = static_cast<int>(rest % 60);
  t.hour = static_cast<int>(rest / 60);
  t.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);  // 1 January 1970 was a Thursday
  return t;
}

std::u16string TDateTime::text() const { return platform::dateTimeToStr(local()); }

}  // namespace varnik::device
