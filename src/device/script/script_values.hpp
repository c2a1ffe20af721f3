// Values of script variables: the type words, the checks and readings of each type in the
// current thread's format settings, date arithmetic, and the two stores of a run (the
// variables and the labels), each a string list of two rows per entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/script/script_types.hpp"
#include "platform/clock.hpp"
#include "platform/string_list.hpp"

namespace varnik::device::script {

// The type a value row names ("byte", "word", "integer", "int64", "cardinal", "real",
// "ansistring", "string", "widestring", "datetime", "date", "time", "boolean", in any case).
std::optional<TValueTypes> valueTypeOfWord(std::u16string_view word);
// The type a declaration names: one of "integer", "byte", "word", "real", "string",
// "datetime", "boolean" exactly.
std::optional<TValueTypes> declaredType(std::u16string_view word);
// The word a value row is written with ("byte", "word", "integer", ...).
std::u16string_view typeWord(TValueTypes type);

// True when `text` is a value of the type: byte 0..255, word 0..65535, integer any 32-bit
// signed number, real a floating number, datetime a date and time, boolean exactly "true"
// or "false", string anything. Numbers, dates and times in the thread's format settings.
bool isValueOf(TValueTypes type, std::u16string_view text);
// The inclusive range of an integer type.
struct IntRange {
  std::int64_t low, high;
};
std::optional<IntRange> intRange(TValueTypes type);

std::optional<double> readReal(std::u16string_view text);
// A real number in the general format of 15 significant digits, with the decimal separator
// of the settings ("1.5", "1E20", "2.5E-7").
std::u16string realText(double value);

// A date and time in the thread's settings: the date with the date separator in the order
// of the short date format (day, month, year; a year of one or two digits is read within
// fifty years of today; without a year, this year), then optionally a time of hours,
// minutes and seconds with the time separator; a time alone is a time on 30.12.1899.
std::optional<platform::LocalDateTime> readDateTime(std::u16string_view text);
// The date and time as the settings print them.
std::u16string dateTimeText(const platform::LocalDateTime& value);
// The date and time moved by `count` units: "year" (12 months), "month" (the day kept,
// or the month's last day), "day" (24 hours), "hour", "min", "sec". nullopt for another
// unit or a date outside the years 1 to 9999.
std::optional<platform::LocalDateTime> shiftDateTime(const platform::LocalDateTime& value, std::u16string_view unit,
                                                     std::int64_t count);

// "true" or "false" in any case, or a number (0 is false).
std::optional<bool> readBoolean(std::u16string_view text);

// The variables of a run: a name row (lower case) and then a value row <type>:<value>.
class VariableStore {
 public:
  void clear() { rows_.Clear(); }
  // The variable of that name (compared without regard to case).
  std::optional<TVar_Identification> find(std::u16string_view name) const;
  // Its type and value; nullopt when the value row cannot be read.
  std::optional<TVar_Values> read(const TVar_Identification& var) const;
  // Writes the value row as given; false when the row is not there.
  bool write(const TVar_Identification& var, TValueTypes type, std::u16string_view value);
  void add(std::u16string_view name, TValueTypes type, std::u16string_view value);
  const platform::StringList& rows() const { return rows_; }

 private:
  platform::StringList rows_;
};

// The labels of a run: a name row and then <name>,<type>,<begin row>,<passes>,<pass count>.
class LabelRegistry {
 public:
  static constexpr std::u16string_view kLoop = u"whileFlag";
  static constexpr std::u16string_view kJump = u"gotoFlag";

  void clear() { rows_.Clear(); }
  // The index of the label's name row, -1 when there is none.
  int find(std::u16string_view name) const;
  // The record of the label at that index; nullopt when its numbers cannot be read.
  std::optional<TLabelSupportWhileCycle> read(int index) const;
  void write(int index, const TLabelSupportWhileCycle& label);
  void add(const TLabelSupportWhileCycle& label);
  const platform::StringList& rows() const { return rows_; }

 private:
  static std::u16string recordText(const TLabelSupportWhileCycle& label);
  platform::StringList rows_;
};

}  // namespace varnik::device::script
