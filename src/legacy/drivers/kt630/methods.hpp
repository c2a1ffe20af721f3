// The command methods of the KT630 driver as one table: a row per method with its device
// command, its checks and data field, the codes of its later steps and the form of its
// answer. The driver's named methods and any caller by name run the same rows.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/drivers/kt630/checks.hpp"

namespace varnik::legacy::kt630 {

struct Method;

// What the checks and the data-field builder of a method see.
struct Call {
  const Method& method;
  std::span<const std::string> in;   // the inputs as given
  std::span<const std::string> out;  // the outputs as passed in (read by 83 and 115)
  Checks& check;
};

// Runs the checks (throwing Refused or ConvertError) and returns the data field.
using Build = std::string (*)(const Call&);

// Result codes of the steps after the checks; 0 keeps the code the result holds.
struct Codes {
  int exchange = 0;  // held during the exchange (an exception there returns it)
  int failed = 0;    // returned when the exchange fails; 0: the code held during it
  int split = 0;     // held while the answer is split
  int store = 0;     // held while the pieces are stored; 0: the split code
};

// How an answer fills the outputs.
enum class Form {
  None,    // not used
  Whole,   // output 0 := the whole answer
  First,   // output 0 := the first character
  Rest,    // output 0 := the first character; output 1 := the answer from character restFrom on
  Fields,  // pieces at "," (and sep2) into the outputs from firstOut on; empty pieces store nothing
  Status,  // outputs 0..5 := the six status bytes in decimal
};

struct Answer {
  Form form = Form::None;
  std::size_t restFrom = 1;        // Rest: 1 from the second character, 2 from the third
  bool restUnlessF = false;        // Rest: no rest when the first character is "F"
  bool alsoOnFailure = false;      // Whole: stored also after a failed exchange
  std::string_view sep2{};         // Fields: the second separator, if any
  std::size_t firstOut = 0;        // Fields: the output that piece 0 goes to
  bool firstCharOfPiece0 = false;  // Fields: piece 0 gives only its first character
};

// What the outputs hold before the exchange.
enum class Clear {
  All,    // emptied
  None,   // kept as passed in
  First,  // only output 0 emptied (it is never filled)
  Zero,   // set to "0"
};

struct Method {
  std::string_view name;  // "CMD_48_0_0"
  std::uint8_t command = 0;
  std::size_t inputs = 0;
  std::size_t outputs = 0;
  Build build = nullptr;  // nullptr: no checks, empty data field
  Codes codes{};
  Answer answer{};
  Clear clear = Clear::All;
  std::string_view label{};  // the name in its exception line, when it differs from `name`
  int variant = 0;           // the last digit of a generated CMD_114_1_k

  std::string_view logLabel() const { return label.empty() ? name : label; }
};

// Every method, in the order of their device commands.
const std::vector<Method>& methods();
// The method of that name, or nullptr.
const Method* findMethod(std::string_view name);

// The result code of step `step` of CMD_114_1_k.
constexpr int code114(int k, int step) { return -(114000 + 100 + 10 * k + step); }

}  // namespace varnik::legacy::kt630
