#include "device/script/script_values.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "device/description/value_text.hpp"
#include "device/script/script_language.hpp"
#include "platform/format_settings.hpp"
#include "platform/text.hpp"

namespace varnik::device::script {
namespace {

using V = TValueTypes;

struct TypeWord {
  std::u16string_view word;
  V type;
  bool declarable;  // a declaration may name it
};
// The first word of each type is the one its value rows are written with.
constexpr TypeWord kTypeWords[] = {
    {u"byte", V::vt_Byte, true},         {u"word", V::vt_Word, true},          {u"integer", V::vt_Int, true},
    {u"int64", V::vt_Int, false},        {u"cardinal", V::vt_Int, false},      {u"real", V::vt_Real, true},
    {u"string", V::vt_String, true},     {u"ansistring", V::vt_String, false}, {u"widestring", V::vt_String, false},
    {u"datetime", V::vt_DateTime, true}, {u"date", V::vt_DateTime, false},     {u"time", V::vt_DateTime, false},
    {u"boolean", V::vt_Boolean, true},
};

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A run of digits at `pos`: its value and count; nullopt when there is none.
struct Number {
  int value = 0;
  int digits = 0;
};
std::optional<Number> readNumber(std::u16string_view s, std::size_t& pos) {
  Number n;
  while (pos < s.size() && isDigit(s[pos]) && n.digits < 9) {
    n.value = n.value * 10 + (s[pos++] - u'0');
    ++n.digits;
  }
  if (n.digits == 0 || (pos < s.size() && isDigit(s[pos]))) return std::nullopt;
  return n;
}

bool skip(std::u16string_view s, std::size_t& pos, char16_t c) {
  if (pos < s.size() && s[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

// Up to three numbers joined by `separator`; their count, 0 when one is missing.
int readNumbers(std::u16string_view s, std::size_t& pos, char16_t separator, std::array<Number, 3>& parts) {
  int count = 0;
  do {
    auto n = readNumber(s, pos);
    if (!n) return 0;
    parts[count++] = *n;
  } while (count < 3 && skip(s, pos, separator));
  return count;
}

int daysInMonth(int year, int month) {
  using namespace std::chrono;
  return static_cast<int>(
      unsigned(year_month_day_last(std::chrono::year(year), month_day_last(std::chrono::month(month))).day()));
}

bool validDate(int y, int m, int d) {
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

// The order of day, month and year in the short date format, as the letters 'd', 'm', 'y'.
std::array<char16_t, 3> dateOrder(std::u16string_view format) {
  std::array<char16_t, 3> order{};
  int n = 0;
  for (char16_t c : format) {
    const char16_t l = static_cast<char16_t>(c | 0x20);
    if ((l == u'd' || l == u'm' || l == u'y') && n < 3 &&
        std::find(order.begin(), order.begin() + n, l) == order.begin() + n)
      order[n++] = l;
  }
  if (n < 3) return {u'd', u'm', u'y'};
  return order;
}

// A year of one or two digits lies within fifty years of the current year.
int fullYear(const Number& year) {
  if (year.digits > 2) return year.value;
  const int now = platform::localNow().year;
  const int pivot = now - 50;
  int y = pivot / 100 * 100 + year.value;
  if (y < pivot) y += 100;
  return y;
}

bool readDate(std::u16string_view s, std::size_t& pos, platform::LocalDateTime& out) {
  const platform::FormatSettings& fs = platform::formatSettings();
  std::array<Number, 3> parts{};
  const int count = readNumbers(s, pos, fs.DateSeparator, parts);
  if (count < 2) return false;
  std::array<char16_t, 3> order = dateOrder(fs.ShortDateFormat);
  int day = 0, month = 0, year = platform::localNow().year;
  if (count == 2) {
    // Without a year: day and month in the order the format gives them.
    const bool monthFirst = std::find(order.begin(), order.end(), u'm') < std::find(order.begin(), order.end(), u'd');
    month = parts[monthFirst ? 0 : 1].value;
    day = parts[monthFirst ? 1 : 0].value;
  } else {
    for (int i = 0; i < 3; ++i) {
      if (order[i] == u'd') day = parts[i].value;
      if (order[i] == u'm') month = parts[i].value;
      if (order[i] == u'y') year = fullYear(parts[i]);
    }
  }
  if (!validDate(year, month, day)) return false;
  out.year = year;
  out.month = month;
  out.day = day;
  return true;
}

bool readTime(std::u16string_view s, std::size_t& pos, platform::LocalDateTime& out) {
  const platform::FormatSettings& fs = platform::formatSettings();
  std::array<Number, 3> numbers{};
  const int count = readNumbers(s, pos, fs.TimeSeparator, numbers);
  const std::array<int, 3> parts{numbers[0].value, numbers[1].value, numbers[2].value};
  int ms = 0;
  if (count == 3 && skip(s, pos, fs.DecimalSeparator)) {
    auto n = readNumber(s, pos);
    if (!n || n->digits > 3) return false;
    ms = n->value * (n->digits == 1 ? 100 : n->digits == 2 ? 10 : 1);
  }
  if (count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
  out.hour = parts[0];
  out.minute = parts[1];
  out.second = parts[2];
  out.millisecond = ms;
  return true;
}

using Ms = std::chrono::milliseconds;

Ms toMs(const platform::LocalDateTime& v) {
  using namespace std::chrono;
  const sys_days days{year_month_day{std::chrono::year(v.year), std::chrono::month(unsigned(v.month)),
                                     std::chrono::day(unsigned(v.day))}};
  return duration_cast<Ms>(days.time_since_epoch()) + hours(v.hour) + minutes(v.minute) + seconds(v.second) +
         Ms(v.millisecond);
}

platform::LocalDateTime fromMs(Ms t) {
  using namespace std::chrono;
  const sys_days days = floor<std::chrono::days>(sys_time<Ms>(t));
  const year_month_day ymd{days};
  Ms rest = t - duration_cast<Ms>(days.time_since_epoch());
  platform::LocalDateTime v;
  v.year = int(ymd.year());
  v.month = int(unsigned(ymd.month()));
  v.day = int(unsigned(ymd.day()));
  v.hour = int(rest / hours(1));
  rest %= hours(1);
  v.minute = int(rest / minutes(1));
  rest %= minutes(1);
  v.second = int(rest / seconds(1));
  v.millisecond = int((rest % seconds(1)).count());
  v.dayOfWeek = int(weekday(days).c_encoding());
  return v;
}

}  // namespace

std::optional<TValueTypes> valueTypeOfWord(std::u16string_view word) {
  for (const TypeWord& t : kTypeWords)
    if (platform::sameTextAscii(word, t.word)) return t.type;
  return std::nullopt;
}

std::optional<TValueTypes> declaredType(std::u16string_view word) {
  for (const TypeWord& t : kTypeWords)
    if (t.declarable && word == t.word) return t.type;
  return std::nullopt;
}

std::u16string_view typeWord(TValueTypes type) {
  for (const TypeWord& t : kTypeWords)
    if (t.type == type) return t.word;
  return u"string";
}

std::optional<IntRange> intRange(TValueTypes type) {
  switch (type) {
    case V::vt_Byte:
      return IntRange{0, 255};
    case V::vt_Word:
      return IntRange{0, 65535};
    case V::vt_Int:
      return IntRange{INT32_MIN, INT32_MAX};
    default:
      return std::nullopt;
  }
}

bool isValueOf(TValueTypes type, std::u16string_view text) {
  if (auto range = intRange(type)) {
    const auto v = parseInt64(text);
    return v && *v >= range->low && *v <= range->high;
  }
  switch (type) {
    case V::vt_Real:
      return readReal(text).has_value();
    case V::vt_DateTime:
      return readDateTime(text).has_value();
    case V::vt_Boolean:
      return text == u"true" || text == u"false";
    default:
      return true;
  }
}

std::optional<double> readReal(std::u16string_view text) { return parseReal(trimText(text)); }

std::u16string realText(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", value);
  std::string s(buf);
  // The exponent without "+" and leading zeros: "1E+20" is written "1E20", "1E-05" "1E-5".
  if (const std::size_t e = s.find('E'); e != std::string::npos) {
    std::string exponent = s.substr(e + 1);
    const bool negative = !exponent.empty() && exponent[0] == '-';
    exponent.erase(0, exponent.find_first_not_of("+-0"));
    s = s.substr(0, e) + "E" + (negative ? "-" : "") + (exponent.empty() ? "0" : exponent);
  }
  std::u16string out = platform::fromAscii(s);
  for (char16_t& c : out)
    if (c == u'.') c = platform::formatSettings().DecimalSeparator;
  return out;
}

std::optional<platform::LocalDateTime> readDateTime(std::u16string_view text) {
  const std::u16string s = trimText(text);
  const platform::FormatSettings& fs = platform::formatSettings();
  platform::LocalDateTime v{1899, 12, 30};
  std::size_t pos = 0;
  // A time alone: the first number is followed by the time separator.
  std::size_t probe = 0;
  const bool timeOnly =
      readNumber(s, probe) && probe < s.size() && s[probe] == fs.TimeSeparator && fs.TimeSeparator != fs.DateSeparator;
  if (!timeOnly) {
    if (!readDate(s, pos, v)) return std::nullopt;
    while (pos < s.size() && s[pos] == u' ') ++pos;
  }
  if (pos < s.size() && !readTime(s, pos, v)) return std::nullopt;
  if (pos != s.size()) return std::nullopt;
  v.dayOfWeek = fromMs(toMs(v)).dayOfWeek;
  return v;
}

std::u16string dateTimeText(const platform::LocalDateTime& value) { return platform::dateTimeToStr(value); }

std::optional<platform::LocalDateTime> shiftDateTime(const platform::LocalDateTime& value, std::u16string_view unit,
                                                     std::int64_t count) {
  using namespace std::chrono;
  // Far enough for any date of the years 1 to 9999, near enough never to overflow.
  constexpr std::int64_t kLimit = 4'000'000'000'000'000LL;
  auto byMs = [&](std::int64_t perUnit) -> std::optional<platform::LocalDateTime> {
    if (count > kLimit / perUnit || count < -kLimit / perUnit) return std::nullopt;
    const platform::LocalDateTime v = fromMs(toMs(value) + Ms(count * perUnit));
    if (v.year < 1 || v.year > 9999) return std::nullopt;
    return v;
  };
  auto byMonths = [&](std::int64_t months) -> std::optional<platform::LocalDateTime> {
    if (months > 120000 || months < -120000) return std::nullopt;
    const std::int64_t total = std::int64_t(value.year) * 12 + (value.month - 1) + months;
    platform::LocalDateTime v = value;
    v.year = int(total / 12);
    v.month = int(total % 12) + 1;
    if (v.year < 1 || v.year > 9999) return std::nullopt;
    v.day = std::min(v.day, daysInMonth(v.year, v.month));
    v.dayOfWeek = fromMs(toMs(v)).dayOfWeek;
    return v;
  };
  if (unit == u"year") return count > INT64_MAX / 12 || count < INT64_MIN / 12 ? std::nullopt : byMonths(count * 12);
  if (unit == u"month") return byMonths(count);
  if (unit == u"day") return byMs(86'400'000);
  if (unit == u"hour") return byMs(3'600'000);
  if (unit == u"min") return byMs(60'000);
  if (unit == u"sec") return byMs(1'000);
  return std::nullopt;
}

std::optional<bool> readBoolean(std::u16string_view text) {
  const std::u16string t = trimText(text);
  if (platform::sameTextAscii(t, u"true")) return true;
  if (platform::sameTextAscii(t, u"false")) return false;
  if (auto n = readReal(t)) return *n != 0;
  return std::nullopt;
}

// ---- the variable store ----

std::optional<TVar_Identification> VariableStore::find(std::u16string_view name) const {
  for (int i = 0; i + 1 < rows_.Count(); i += 2) {
    if (platform::sameText(rows_[i], name)) return TVar_Identification{rows_[i], i, i + 1};
  }
  return std::nullopt;
}

std::optional<TVar_Values> VariableStore::read(const TVar_Identification& var) const {
  if (var.IndexForValue < 0 || var.IndexForValue >= rows_.Count()) return std::nullopt;
  const std::u16string& row = rows_[var.IndexForValue];
  const std::size_t colon = row.find(u':');
  if (colon == std::u16string::npos) return std::nullopt;
  const auto type = valueTypeOfWord(std::u16string_view(row).substr(0, colon));
  if (!type) return std::nullopt;
  TVar_Values v;
  v.ValueType = *type;
  v.CurrentValue = row.substr(colon + 1);
  return v;
}

bool VariableStore::write(const TVar_Identification& var, TValueTypes type, std::u16string_view value) {
  if (var.IndexForValue < 0 || var.IndexForValue >= rows_.Count()) return false;
  std::u16string row(typeWord(type));
  row += u':';
  row += value;
  rows_[var.IndexForValue] = std::move(row);
  return true;
}

void VariableStore::add(std::u16string_view name, TValueTypes type, std::u16string_view value) {
  const int index = rows_.Add(name);
  rows_.Add(u"");
  write({std::u16string(name), index, index + 1}, type, value);
}

// ---- the label registry ----

int LabelRegistry::find(std::u16string_view name) const {
  for (int i = 0; i + 1 < rows_.Count(); i += 2)
    if (platform::sameText(rows_[i], name)) return i;
  return -1;
}

std::optional<TLabelSupportWhileCycle> LabelRegistry::read(int index) const {
  if (index < 0 || index + 1 >= rows_.Count()) return std::nullopt;
  std::u16string rest = rows_[index + 1];
  std::array<std::u16string, 5> fields;
  for (int i = 0; i < 4; ++i) {
    const std::size_t comma = rest.find(u',');
    if (comma == std::u16string::npos) return std::nullopt;
    fields[i] = rest.substr(0, comma);
    rest.erase(0, comma + 1);
  }
  fields[4] = rest;
  const auto begin = parseInt32(fields[2]), from = parseInt32(fields[3]), to = parseInt32(fields[4]);
  if (!begin || !from || !to) return std::nullopt;
  return TLabelSupportWhileCycle{fields[0], fields[1], *begin, *from, *to};
}

std::u16string LabelRegistry::recordText(const TLabelSupportWhileCycle& l) {
  return l.labelName + u"," + l.labelType + u"," + platform::intToStr(l.begin_LineIndex) + u"," +
         platform::intToStr(l.var_ValueFrom) + u"," + platform::intToStr(l.var_ValueTo);
}

void LabelRegistry::write(int index, const TLabelSupportWhileCycle& label) { rows_[index + 1] = recordText(label); }

void LabelRegistry::add(const TLabelSupportWhileCycle& label) {
  rows_.Add(label.labelName);
  rows_.Add(recordText(label));
}

}  // namespace varnik::device::script
