// The command members of IVARNIK_BAH as one table: a row per member with its name, its
// dispatch identifier, its parameters and how they reach the driver. A member
// C_<n>_<v>_<s> calls the driver method CMD_<n>_<v>_<s> with its inputs, then its in/out
// texts as the method's outputs. The rows generate the member table's rows and their
// dispatch.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/member_table.hpp"

namespace varnik::legacy::automation {

enum CommandFlag : unsigned {
  kPlain = 0,
  // The client's in/out texts are the driver's outputs as passed in; otherwise they start
  // empty.
  kPassedIn = 1,
  // The first input is a boolean, which the driver takes as "1" or "0".
  kBoolInput = 2,
  // The result travels in a last in/out parameter "Result" instead of the return value.
  kResultParam = 4,
  // The exception line names the driver method instead of the member.
  kDriverLabel = 8,
};

struct CommandRow {
  std::string_view member;  // "C_48_0_0"
  std::int32_t dispid = 0;
  std::string_view inputs;   // parameter names, separated by blanks
  std::string_view outputs;  // the in/out texts, separated by blanks
  unsigned flags = kPlain;

  // "CMD_48_0_0"
  std::string driverMethod() const;
  std::vector<std::string> inputNames() const;
  std::vector<std::string> outputNames() const;
  // "TVARNIK.C_48_0_0 :"
  std::u16string label() const;
  bool has(CommandFlag f) const { return (flags & f) != 0; }
};

// Every command member, in the interface's slot order.
std::span<const CommandRow> commandRows();

// The member-table rows of the command members from `first` to `last` (inclusive, by
// name, in slot order).
std::vector<platform::automation::Member> commandMembers(std::string_view first, std::string_view last);

}  // namespace varnik::legacy::automation
