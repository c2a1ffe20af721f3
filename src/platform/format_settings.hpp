// Number, date and time format settings. The process keeps one set of defaults (the server
// fixes them at start); every thread works on its own copy, taken from the defaults the first
// time the thread asks, so an object that changes its formats changes neither the process nor
// another object's thread. The C locale is never changed.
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
  // Kept for the scripts that set them; no conversion of the system reads them.
  std::u16string ShortTimeFormat = u"hh:mm";
  std::u16string LongDateFormat = u"dd mmmm yyyy";
};

// The calling thread's settings.
FormatSettings& formatSettings();

// The process defaults that new threads start from; safe from any thread.
FormatSettings defaultFormatSettings();
// Sets the process defaults and the calling thread's settings to `settings`.
void setDefaultFormatSettings(const FormatSettings& settings);
// Puts the calling thread's settings back to the process defaults.
void resetFormatSettings();

// Overrides the calling thread's settings for a scope.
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
// the settings; text in single or double quotes is copied as it stands. "m" or "mm"
// right after an hour token means minutes, so that "hh:mm" writes a time; anywhere else it
// is the month.
std::u16string formatDateTime(std::u16string_view format, const LocalDateTime& value, const FormatSettings& settings);
std::u16string formatDateTime(std::u16string_view format, const LocalDateTime& value);
// The date in ShortDateFormat, a blank, and the time in LongTimeFormat.
std::u16string dateTimeToStr(const LocalDateTime& value, const FormatSettings& settings);
std::u16string dateTimeToStr(const LocalDateTime& value);

}  // namespace varnik::platform
