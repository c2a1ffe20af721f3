#include "platform/format_settings.hpp"

#include <mutex>

namespace varnik::platform {

namespace {

std::mutex defaultsMutex;
FormatSettings& defaults() {
  static FormatSettings settings;
  return settings;
}

}  // namespace

FormatSettings defaultFormatSettings() {
  std::lock_guard lock(defaultsMutex);
  return defaults();
}

FormatSettings& formatSettings() {
  thread_local FormatSettings settings = defaultFormatSettings();
  return settings;
}

void setDefaultFormatSettings(const FormatSettings& settings) {
  {
    std::lock_guard lock(defaultsMutex);
    defaults() = settings;
  }
  formatSettings() = settings;
}

void resetFormatSettings() { formatSettings() = defaultFormatSettings(); }

ScopedFormatSettings::ScopedFormatSettings(const FormatSettings& temporary) : saved_(formatSettings()) {
  formatSettings() = temporary;
}

ScopedFormatSettings::~ScopedFormatSettings() { formatSettings() = saved_; }

namespace {

void appendNumber(std::u16string& out, int value, int width) {
  std::u16string digits;
  if (value < 0) value = -value;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  while (static_cast<int>(digits.size()) < width) digits.insert(digits.begin(), u'0');
  out += digits;
}

char16_t lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

}  // namespace

std::u16string formatDateTime(std::u16string_view format, const LocalDateTime& value) {
  return formatDateTime(format, value, formatSettings());
}

std::u16string formatDateTime(std::u16string_view format, const LocalDateTime& v, const FormatSettings& fs) {
  std::u16string out;
  bool afterHour = false;
  std::size_t i = 0;
  while (i < format.size()) {
    const char16_t c = format[i];
    const char16_t lc = lower(c);
    std::size_t run = 1;
    while (i + run < format.size() && lower(format[i + run]) == lc) ++run;
    if (c == u'"' || c == u'\'') {
      std::size_t close = format.find(c, i + 1);
      if (close == std::u16string_view::npos) close = format.size();
      out.append(format.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    switch (lc) {
      case u'y':
        if (run >= 3)
          appendNumber(out, v.year, 4);
        else
          appendNumber(out, v.year % 100, 2);
        break;
      case u'm':
        if (afterHour)
          appendNumber(out, v.minute, run >= 2 ? 2 : 1);
        else
          appendNumber(out, v.month, run >= 2 ? 2 : 1);
        afterHour = false;
        break;
      case u'd':
        appendNumber(out, v.day, run >= 2 ? 2 : 1);
        break;
      case u'h':
        appendNumber(out, v.hour, run >= 2 ? 2 : 1);
        afterHour = true;
        break;
      case u'n':
        appendNumber(out, v.minute, run >= 2 ? 2 : 1);
        afterHour = false;
        break;
      case u's':
        appendNumber(out, v.second, run >= 2 ? 2 : 1);
        break;
      case u'z':
        appendNumber(out, v.millisecond, run >= 3 ? 3 : 1);
        break;
      case u'/':
        out.append(run, fs.DateSeparator);
        break;
      case u':':
        out.append(run, fs.TimeSeparator);
        break;
      default:
        out.append(run, c);
        break;
    }
    i += run;
  }
  return out;
}

std::u16string dateTimeToStr(const LocalDateTime& value, const FormatSettings& fs) {
  return formatDateTime(fs.ShortDateFormat, value, fs) + u" " + formatDateTime(fs.LongTimeFormat, value, fs);
}

std::u16string dateTimeToStr(const LocalDateTime& value) { return dateTimeToStr(value, formatSettings()); }

}  // namespace varnik::platform
