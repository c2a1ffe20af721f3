// The process-wide number, date and time format settings. Every number and date text of
// the system goes through them; the C locale is never changed.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.hpp"

namespace varnik::platform {

struct FormatSettings {
  char16_t DecimalSeparator = u'.';
  char16_t DateSeparator = u'.';
  char16_t TimeSeparator = u':';
  std::u16string ShortDateFormat = u"dd.mm.yyyy";
  std::u16string LongTimeFormat = u"hh:mm:ss";
};

// The current process-wide settings (read and change them on the thread that owns the
// server; a scoped override restores them).
FormatSettings& formatSettings();

class ScopedFormatSettings {
 public:
  explicit ScopedFormatSettings(const FormatSettings& temporary);
  ~ScopedFormatSettings();
  ScopedFormatSettings(const ScopedFormatSettings&) = delete;
  ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

 private:
  FormatSettings saved_;
};

// Formats a date and time with the tokens d, dd, ddd-less numeric forms m, mm, yy, yyyy,
// h, hh, n, nn, s, ss, z, zzz; "/" is the date separator and ":" the time separator of
// the settings; text in single or double quotes is copied as it stands. As in the
// original runtime, "m" or "mm" right after an hour token means minutes.
std::u16string formatDateTime(std::u16string_view format, const LocalDateTime& value);
// The date in ShortDateFormat, a blank, and the time in LongTimeFormat.
std::u16string dateTimeToStr(const LocalDateTime& value);

}  // namespace varnik::platform
