// The command descriptors of the KT810 driver: one row per command method. Everything that
// tells one method from another (its parameters and their checks, the data field, how the
// answer is split and where each field goes, where its failures are logged) is a value in
// its row; the driver runs every row through one engine, and the named methods of the driver
// are generated from these rows at build time.
//
// The table uses only the standard library, so that the build-time generator can compile it
// on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace varnik::legacy::kt810 {

// What one input or output check tests.
enum class Check : std::uint8_t {
  Present,          // not empty
  LengthAtMost,     // at most `limit` bytes
  LengthAtLeast,    // at least `limit` bytes
  OneOf,            // equal to one entry of the comma-separated `list`, case-sensitively
  Real,             // a floating-point number
  CurrencyAtMost,   // a currency value (4 decimals) of at most `limit`
  CurrencyAtLeast,  // a currency value of at least `limit`
  QuantityAtMost,   // a floating-point number of at most `limit`
  QuantityAtLeast,  // a floating-point number of at least `limit`
  Integer,          // a 32-bit signed integer
  IntegerAtMost,    // a 32-bit signed integer of at most `limit`
  IntegerAtLeast,   // a 32-bit signed integer of at least `limit`
};

struct Rule {
  Check check;
  double limit = 0;
  std::string_view list = {};
  int code = 0;  // 0: the check's usual code (one set for inputs, one for outputs)
};

constexpr Rule present(int code = 0) { return {Check::Present, 0, {}, code}; }
constexpr Rule lengthAtMost(int n) { return {Check::LengthAtMost, double(n)}; }
constexpr Rule lengthAtLeast(int n) { return {Check::LengthAtLeast, double(n)}; }
constexpr Rule oneOf(std::string_view list, int code = 0) { return {Check::OneOf, 0, list, code}; }
constexpr Rule real() { return {Check::Real}; }
constexpr Rule currencyAtMost(double x) { return {Check::CurrencyAtMost, x}; }
constexpr Rule currencyAtLeast(double x) { return {Check::CurrencyAtLeast, x}; }
constexpr Rule quantityAtMost(double x) { return {Check::QuantityAtMost, x}; }
constexpr Rule quantityAtLeast(double x) { return {Check::QuantityAtLeast, x}; }
constexpr Rule integer() { return {Check::Integer}; }
constexpr Rule integerAtMost(double n) { return {Check::IntegerAtMost, n}; }
constexpr Rule integerAtLeast(double n) { return {Check::IntegerAtLeast, n}; }

enum class Dir : std::uint8_t { In, Out };
inline constexpr Dir In = Dir::In;
inline constexpr Dir Out = Dir::Out;

// One parameter in call order. An input's rules are its input checks, an output's rules its
// output checks, each in the order they run. An input with a length-at-most rule is cut to
// that length in the data field when cutting is on.
struct Param {
  std::string_view name;
  Dir dir;
  std::initializer_list<Rule> rules = {};
};

// Where one answer field goes. `from` and `count` select characters of the field (from 1;
// count kToEnd: to its end). `when` >= 0: only when that field is present and not empty, and
// then a missing field is an error. `rest`: the field and everything after it in the answer,
// separators included.
inline constexpr int kToEnd = 1 << 30;
struct Field {
  int index;
  std::string_view output;
  int from = 1;
  int count = kToEnd;
  int when = -1;
  bool rest = false;
};

constexpr Field field(int i, std::string_view out) { return {i, out}; }
constexpr Field firstChar(int i, std::string_view out) { return {i, out, 1, 1}; }
constexpr Field fromSecond(int i, std::string_view out) { return {i, out, 2}; }
constexpr Field chars(int i, int from, int count, std::string_view out) { return {i, out, from, count}; }
constexpr Field fieldWhen(int i, std::string_view out, int when) { return {i, out, 1, kToEnd, when}; }
constexpr Field restFrom(int i, std::string_view out) { return {i, out, 1, kToEnd, -1, true}; }

// Folder of an error-log line: the connector's log folder or the helpers' unit-level folder.
enum class Folder : std::uint8_t { Connector, Unit };

struct Logs {
  Folder method = Folder::Connector;     // the method's own exception line
  Folder construct = Folder::Connector;  // exceptions while building the data field
  bool shortConstructPrefix = false;     // "TKT810_FBH..CONSTRUCT_INPUT: " instead of the full one
  Folder output = Folder::Connector;     // exceptions while splitting the answer
  std::string_view name = {};            // name in the log prefixes, when not the method's
};

inline constexpr Logs kShortUnit{Folder::Connector, Folder::Unit, true, Folder::Unit};
inline constexpr Logs kLongUnit{Folder::Connector, Folder::Unit, false, Folder::Unit};
inline constexpr Logs kOutputUnit{Folder::Connector, Folder::Connector, false, Folder::Unit};

// Commands whose outputs do not come from the answer.
enum class Special : std::uint8_t {
  None,
  StatusBytes,  // checks always run; outputs are the six status bytes in decimal; no answer split
};

// What the older automation object makes of each method: one member of its interface.
// Steps: the progress events around the call (none at all; 50 "Execute command" only; or
// 30, 50 and 90). Texts: the code page of the member's conversions.
enum class Steps : std::uint8_t { None, Execute, Full };
enum class Texts : std::uint8_t {
  Connector,   // the connector's code page
  SystemAnsi,  // the system's 8-bit code page
  Page1250,    // code page 1250, whatever the connector's setting
};
// A member parameter whose name differs from the method's in letter case.
struct Rename {
  std::string_view param;
  std::string_view member;
};
struct Automation {
  int position = -1;  // place among the interface's members; -1: no member
  int dispid = 0;
  Steps steps = Steps::None;
  Texts texts = Texts::Connector;
  bool taxRates = false;  // a successful call refills the object's tax-rate table
  std::initializer_list<Rename> renames = {};
};

// The usual member: its dispatch identifier follows from its position.
constexpr Automation member(int position, Steps steps) { return {position, 0xC9 + position, steps}; }
inline constexpr Steps Execute = Steps::Execute;
inline constexpr Steps Full = Steps::Full;

struct Command {
  std::string_view name;
  std::uint8_t number;
  // Right after the number, so that every row states it before its longer columns.
  Automation automation;
  std::initializer_list<Param> params;
  // Data field template: text sent as it stands, with {name} for an input. Empty: the
  // method sends an empty data field and builds none.
  std::string_view data = {};
  // Answer split: each character one separator, applied in this order. Empty: not split,
  // the whole answer is field 0.
  std::string_view separators = ",";
  // Empty: the method reads no answer.
  std::initializer_list<Field> fields = {};
  Logs logs = {};
  Special special = Special::None;
  // Not empty: field 0 (the device's error code) ends at the first of these characters or
  // of `separators`, and the rest of the answer is split at `separators` only, so a comma
  // inside a later field stays in it.
  std::string_view codeSeparators = {};
};

// Every command method of the driver, in the order of the command numbers.
std::span<const Command> commands();
// The row of a method, or nullptr.
const Command* findCommand(std::string_view name);
// How many parameters of one direction a row has.
std::size_t countOf(const Command& c, Dir dir);
// The place of a parameter among those of its direction; a name the row does not have of
// that direction is a logic error (std::logic_error).
std::size_t slotOf(const Command& c, std::string_view name, Dir dir);

}  // namespace varnik::legacy::kt810
