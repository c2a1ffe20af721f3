// The statements of the script language: one parser and one runner per statement, joined
// in the statement table at the end. A parser reads the row (fRow, left-trimmed, in the
// case it was written) into the current command and returns false, with the code in
// fParseCode, when the row cannot be taken; a runner does what the parsed row says.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

#include "device/description/value_text.hpp"
#include "device/script/script_engine.hpp"
#include "device/script/script_language.hpp"
#include "platform/format_settings.hpp"
#include "platform/text.hpp"

namespace varnik::device {

using namespace common::result_codes;
using script::cutField;
using script::lowerText;
using script::trimLeftText;
using script::trimText;
using I = TIdentType;
using V = TValueTypes;

namespace {

// Both words are compared with lower-cased rows, and their lengths cut the statement out of a
// branch row: "then:^done" loses five characters and leaves "^done".
constexpr std::u16string_view kThen = u"then:";
constexpr std::u16string_view kElse = u"else:";

// Cuts the next field and tells whether it is `word` (in any case, blanks around ignored).
bool cutWord(std::u16string& rest, std::u16string_view word) {
  // The field is taken off `rest` even when it turns out to be another word, so the parsers pass a
  // local copy and leave fRow as it was. A text without a ":" gives false, even if it equals the
  // word.
  const auto field = cutField(rest);
  return field && lowerText(trimText(*field)) == word;
}

// Whether `row` begins with `keyword` (lower case), without regard to the row's case.
bool beginsWith(const std::u16string& row, std::u16string_view keyword) {
  // substr stops at the row's end, so a row shorter than the keyword simply compares unequal.
  return lowerText(row.substr(0, keyword.size())) == keyword;
}

// The text after the row's leading `keyword` (lower case), in the row's case; the keyword
// stands at the row's start, so a value holding it again stays whole.
std::u16string textAfter(const std::u16string& row, std::u16string_view keyword) {
  // Empty both when the keyword is not there and when nothing follows it; a caller that has to
  // tell the two apart must test separately.
  return beginsWith(row, keyword) ? row.substr(keyword.size()) : std::u16string();
}

std::optional<std::int64_t> readInteger(std::u16string_view text) { return parseInt64(trimText(text)); }

// -1, 0 or 1 as `a` is below, equal to or above `b`; nullopt when a value cannot be read.
std::optional<int> threeWay(V type, std::u16string_view a, std::u16string_view b) {
  // Built on "<" alone, so the same lambda serves integers, reals, text lengths and the tuples of
  // a date.
  auto order = [](const auto& x, const auto& y) { return x < y ? -1 : y < x ? 1 : 0; };
  // A type with an integer range is read as a 32-bit number on both sides, and one unreadable side
  // makes the whole comparison unreadable.
  if (script::intRange(type)) {
    const auto x = parseInt32(trimText(a)), y = parseInt32(trimText(b));
    if (!x || !y) return std::nullopt;
    return order(*x, *y);
  }
  switch (type) {
    case V::vt_Real: {
      const auto x = script::readReal(a), y = script::readReal(b);
      if (!x || !y) return std::nullopt;
      return order(*x, *y);
    }
    case V::vt_DateTime: {
      const auto x = script::readDateTime(a), y = script::readDateTime(b);
      if (!x || !y) return std::nullopt;
      // The fields are tied from year down to millisecond, so comparing the tuples from left to
      // right gives the order in time. The tuples hold references into x and y, which live until
      // the comparison is done.
      auto key = [](const platform::LocalDateTime& v) {
        return std::tie(v.year, v.month, v.day, v.hour, v.minute, v.second, v.millisecond);
      };
      return order(key(*x), key(*y));
    }
    case V::vt_Boolean: {
      const auto x = script::readBoolean(a), y = script::readBoolean(b);
      if (!x || !y) return std::nullopt;
      // 1 means only "different" here, not "above"; conditionHolds deals with booleans before it
      // looks at the sign.
      return *x == *y ? 0 : 1;
    }
    default:
      // Strings are ordered by length: "9" is below "10" because 1 is less than 2, and "zz" is
      // below "aaa".
      return order(a.size(), b.size());
  }
}

// Whether the condition `a <op> b` holds for values of `type`; nullopt when a value cannot
// be read. Strings are ordered by their lengths and compared (= and <>) as texts with each
// TAB written "[\t]"; booleans only compare for equality ("<=" and ">=" mean equal).
std::optional<bool> conditionHolds(I op, V type, std::u16string_view a, std::u16string_view b) {
  // Only "=" and "<>" look at the characters of a string; the other operators go on to the length
  // comparison. So "abc" <= "xyz" holds, both having three characters, although "abc" = "xyz" does
  // not.
  if (type == V::vt_String && (op == I::it_Var_EqualTo || op == I::it_Var_DifferentThan)) {
    auto tabs = [](std::u16string_view s) {
      std::u16string out;
      for (char16_t c : s) {
        // With each TAB spelled out, a value holding a real TAB equals one holding the text
        // "[\t]".
        if (c == u'\t')
          out += u"[\\t]";
        else
          out.push_back(c);
      }
      return out;
    };
    // The outer comparison turns the result round for "<>": different texts give false, the
    // operator test gives false too, and false == false is true.
    return (tabs(a) == tabs(b)) == (op == I::it_Var_EqualTo);
  }
  const auto c = threeWay(type, a, b);
  if (!c) return std::nullopt;
  if (type == V::vt_Boolean) {
    // No order between true and false: "<=" and ">=" hold for equal values only.
    if (op == I::it_Var_LessThan || op == I::it_Var_MoreThan) return false;
    // For "=", "<=" and ">=" the right side is true and the result is plain equality; for "<>" it
    // is false and the result is inequality.
    return (*c == 0) == (op != I::it_Var_DifferentThan);
  }
  switch (op) {
    case I::it_Var_LessThan:
      return *c < 0;
    case I::it_Var_LessOrEqualThan:
      return *c <= 0;
    case I::it_Var_EqualTo:
      return *c == 0;
    case I::it_Var_MoreOrEqualThan:
      return *c >= 0;
    case I::it_Var_MoreThan:
      return *c > 0;
    // "<>" ends here; the other five operators have cases of their own.
    default:
      return *c != 0;
  }
}

// The computer's date and time as the device's clock command takes it: DD-MM-YY hh:mm:ss.
std::u16string deviceClockText(const platform::LocalDateTime& now) {
  // Pads to two digits, so 7 becomes "07".
  auto two = [](int v) {
    std::u16string s = platform::intToStr(v % 100);
    return s.size() < 2 ? u"0" + s : s;
  };
  // The year is written without its century: 5 March 2024, 09:07:03 gives "05-03-24 09:07:03".
  return two(now.day) + u"-" + two(now.month) + u"-" + two(now.year - 2000) + u" " + two(now.hour) + u":" +
         two(now.minute) + u":" + two(now.second);
}

}  // namespace

// ---- helpers ----

bool TScriptEngine::findVar(std::u16string_view name, TMyVar& into) const {
  // Names are trimmed and put in lower case, the form parseVarCreate declares them in, so a script
  // may write a name in whatever case it likes.
  const auto ident = fVars.find(lowerText(trimText(name)));
  if (!ident) return false;
  const auto value = fVars.read(*ident);
  if (!value) return false;
  // Fills the ident, the type and the current value only. Value_1 and Value_2 keep what they held,
  // so parsers set them after this call, and a failed search leaves `into` untouched.
  into.ident = *ident;
  into.value.ValueType = value->ValueType;
  into.value.CurrentValue = value->CurrentValue;
  return true;
}

bool TScriptEngine::writeChecked(const TMyVar& var, std::u16string_view value) {
  const V type = var.value.ValueType;
  // A string is stored with its blanks; a value of another type is trimmed before it is checked
  // and written.
  const std::u16string text = type == V::vt_String ? std::u16string(value) : trimText(value);
  // The check comes first and stops the expression, so a text that is no value of the type does
  // not reach the variables. A refused value and a failed write report the same code.
  if (!script::isValueOf(type, text) || !fVars.write(var.ident, type, text)) {
    setCode(kBadDeclaration);
    return false;
  }
  return true;
}

// Stores the number in the command but sets no code on failure; that is left to parseFail in the
// calling parser. A refused number leaves the command's previous value in place.
bool TScriptEngine::readCommandNumber(std::u16string_view text) {
  const auto number = readInteger(text);
  // A number the wire cannot carry is refused, never cut to 16 bits.
  if (!number || *number < 0 || *number > kMaxCommand) return false;
  fCommand.printer_Command.commandValue = static_cast<std::uint16_t>(*number);
  return true;
}

// Works from the CurrentValue of `var`, so the variable has to be found before this is called. The
// padded text goes to Value_1 and reaches the stored variable only when runWriteValue1 runs.
bool TScriptEngine::padValue(TMyVar& var, std::u16string_view side, std::u16string_view length,
                             std::u16string_view pad) {
  const auto count = readInteger(length);
  if (!count || *count > kMaxPadLength) return false;
  // The side its word names, in any case; any other word pads on the right.
  const bool left = lowerText(trimText(side)) == u"left";
  var.value.Value_1 = common::TFDMisc::padString(var.value.CurrentValue, pad, static_cast<int>(*count),
                                                 left ? common::pcLeft : common::pcRight);
  return true;
}

// Decides from the one or two rows after the current one which shape a condition has. An "else:"
// row counts beside a "then:" row only when it follows directly; a comment or an empty row between
// them separates the two.
TIfCases TScriptEngine::conditionForm() const {
  auto rowBegins = [&](int index, std::u16string_view word) {
    // The index is tested first, so a condition on the script's last row reads no row behind it
    // and comes out as ite_IfOnly.
    return index < fRows.Count() && lowerText(rowText(index)).starts_with(word);
  };
  if (rowBegins(fCurrentIndex + 1, kThen))
    return rowBegins(fCurrentIndex + 2, kElse) ? TIfCases::ite_IfThenElse : TIfCases::ite_IfThen;
  if (rowBegins(fCurrentIndex + 1, kElse)) return TIfCases::ite_Else;
  return TIfCases::ite_IfOnly;
}

bool TScriptEngine::parseBranch(const std::u16string& branch) {
  // An empty branch means the condition chose nothing to do, which is a success and not a parse
  // error.
  if (branch.empty()) return true;
  // A flag of its own for the branch: a comment opened inside a branch does not turn the rows
  // after it into comments.
  bool blockComment = false;
  return parseStatement(branch, blockComment);
}

// ---- parsers ----

bool TScriptEngine::parseNothing() { return true; }

// Only the first comma splits the row: "85,a,b" is command 85 with the data "a,b". Without a comma
// substr takes the whole row as the number and the command's input text is not touched.
bool TScriptEngine::parseDirect() {
  const std::size_t comma = fRow.find(u',');
  if (!readCommandNumber(std::u16string_view(fRow).substr(0, comma))) return parseFail();
  if (comma != std::u16string::npos) fCommand.printer_Command.inputText = fRow.substr(comma + 1);
  return true;
}

// Reads "execute:varinput:85:name": two fixed words, the command number, and the variable name as
// what is left. The value is taken over now, while parsing, so runDirect sends what the variable
// held at this moment.
bool TScriptEngine::parseDirectWithVar() {
  std::u16string rest = fRow;
  if (!cutWord(rest, u"execute") || !cutWord(rest, u"varinput")) return parseFail();
  const auto number = cutField(rest);
  if (!number || !readCommandNumber(*number) || !findVar(rest, fCommand.var_Container)) return parseFail();
  fCommand.printer_Command.inputText = fCommand.var_Container.value.CurrentValue;
  return true;
}

bool TScriptEngine::parseDirectWithVar2() {
  const std::size_t open = fRow.find(u'{');
  // When there is no "{", open is npos, the search from there finds nothing, and the row fails
  // before the name between the braces is cut out.
  const std::size_t close = fRow.find(u'}', open);
  if (close == std::u16string::npos || !readCommandNumber(std::u16string_view(fRow).substr(0, open)) ||
      !findVar(std::u16string_view(fRow).substr(open + 1, close - open - 1), fCommand.var_Container))
    return parseFail();
  fCommand.printer_Command.inputText = fCommand.var_Container.value.CurrentValue;
  return true;
}

bool TScriptEngine::parseClockFromPc() {
  fCommand.printer_Command.commandValue = kSetClockCommand;
  // The computer's clock is read when the row is parsed, so the time sent is that of the parse and
  // not of the later run.
  fCommand.printer_Command.inputText = deviceClockText(platform::localNow());
  return true;
}

bool TScriptEngine::parseClockCustom() {
  fCommand.printer_Command.commandValue = kSetClockCommand;
  // The whole keyword goes, so that the device never receives a leading ":".
  const bool underscored = beginsWith(fRow, u"set:date_time:");
  fCommand.printer_Command.inputText = textAfter(fRow, underscored ? u"set:date_time:" : u"set:datetime:");
  return true;
}

bool TScriptEngine::parseClockFromVar() {
  fCommand.printer_Command.commandValue = kSetClockCommand;
  const bool underscored = beginsWith(fRow, u"set:date_time:from:");
  TMyVar& var = fCommand.var_Container;
  // Three conditions in turn: the variable exists, it is a date and time, and its text can be read
  // as one. The device is then sent the text as the variable holds it, not converted to the form
  // of deviceClockText.
  if (!findVar(textAfter(fRow, underscored ? u"set:date_time:from:" : u"set:datetime:from:"), var) ||
      var.value.ValueType != V::vt_DateTime || !script::readDateTime(var.value.CurrentValue))
    return parseFail();
  fCommand.printer_Command.inputText = var.value.CurrentValue;
  return true;
}

bool TScriptEngine::parseClockGet() {
  fCommand.printer_Command.commandValue = kGetClockCommand;
  return true;
}

// Requires a date and time variable up front, so that a row with an unsuitable target fails before
// the device is asked. runClockToVar picks the target up from the command's var_Container.
bool TScriptEngine::parseClockToVar() {
  fCommand.printer_Command.commandValue = kGetClockCommand;
  const bool underscored = beginsWith(fRow, u"get:date_time:to:");
  TMyVar& var = fCommand.var_Container;
  if (!findVar(textAfter(fRow, underscored ? u"get:date_time:to:" : u"get:datetime:to:"), var) ||
      var.value.ValueType != V::vt_DateTime)
    return parseFail();
  return true;
}

// Only the target is settled here. Whether the last output fits the variable's type shows when
// runOutputToVar writes it.
bool TScriptEngine::parseOutputToVar() {
  std::u16string rest = fRow;
  if (!cutWord(rest, u"get") || !cutWord(rest, u"output") || !findVar(rest, fCommand.var_Container)) return parseFail();
  return true;
}

// Reads "get:fieldby:2:name". Numbers count from 0, so 2 means the third field; the upper limit
// can be tested only in runFieldToVar, since it depends on the device's last answer.
bool TScriptEngine::parseFieldToVar() {
  std::u16string rest = fRow;
  if (!cutWord(rest, u"get") || !cutWord(rest, u"fieldby")) return parseFail();
  const auto field = cutField(rest);
  const auto number = field ? readInteger(*field) : std::nullopt;
  if (!number || *number < 0 || !findVar(rest, fCommand.var_Container)) return parseFail();
  fFieldNumber = *number;
  return true;
}

// Reads "var:integer:Count:5" as the type integer, the name "count" and the value "5". Faults up
// to the name get parseFail's own code, while a missing or unsuitable value gets kBadDeclaration.
// The variable itself is added later by runVarCreate.
bool TScriptEngine::parseVarCreate() {
  std::u16string rest = fRow;
  if (!cutWord(rest, u"var")) return parseFail();
  const auto typeField = cutField(rest);
  // Each optional is filled only if the one before it was, so a wrong type stops the cutting of
  // fields and leaves an empty name, which the test below refuses.
  const auto type = typeField ? script::declaredType(lowerText(*typeField)) : std::nullopt;
  const auto nameField = type ? cutField(rest) : std::nullopt;
  const std::u16string name = nameField ? lowerText(trimText(*nameField)) : std::u16string();
  if (name.empty()) return parseFail();
  // From here on the row is a declaration whose value is missing or of the wrong form.
  TMyVar& var = fCommand.var_Container;
  var.ident.Name = name;
  var.value.ValueType = *type;
  // A string takes the rest of the row untouched, blanks and further colons included, and may be
  // empty: "var:string:s: a:b" stores " a:b".
  var.value.Value_1 = *type == V::vt_String ? rest : trimText(rest);
  if (*type != V::vt_String && (var.value.Value_1.empty() || !script::isValueOf(*type, var.value.Value_1)))
    return parseFail(kBadDeclaration);
  return true;
}

// Serves setting, increasing and decreasing alike. The first word is cut without a test because
// the row was already recognised by it; the runner later decides what Value_1 means.
bool TScriptEngine::parseVarAssign() {
  std::u16string rest = fRow;
  const auto verb = cutField(rest);
  if (!verb || !cutWord(rest, u"var")) return parseFail();
  const auto name = cutField(rest);
  if (!name || !findVar(*name, fCommand.var_Container)) return parseFail();
  // The rest is kept whole, so a value may contain colons, and it is checked against the type only
  // when the runner writes it.
  fCommand.var_Container.value.Value_1 = rest;
  return true;
}

// Shared by "show:var:" and "print:var:", which differ only in their runners. The name is what
// remains after the second colon.
bool TScriptEngine::parseVarShow() {
  std::u16string rest = fRow;
  const auto verb = cutField(rest);
  if (!verb || !cutWord(rest, u"var") || !findVar(rest, fCommand.var_Container)) return parseFail();
  return true;
}

// Decides the condition while parsing, with the values the variables have at that moment, and then
// parses the chosen branch into the current command. "if:a:<:b:^less" is cut into "if", "a" and
// "<"; of the remaining "b:^less" the second variable is "b" and the statement on the same row
// "^less".
bool TScriptEngine::parseCondition() {
  std::u16string rest = fRow;
  const auto f = script::cutFields(rest, 3);  // if, first variable, operator
  if (!f) return parseFail();
  // The second variable, then the statement of the one-row form.
  std::u16string second = rest, sameRow;
  // Without a further ":" the rest is the second variable alone and the row carries no statement
  // of its own.
  if (auto field = cutField(rest)) {
    second = *field;
    sameRow = rest;
  }
  const auto ident = script::comparisonStatement(trimText((*f)[2]));
  // Both variables must exist and have the same type; numbers of different types are not compared,
  // even if their values would fit.
  if (!ident || !findVar((*f)[1], fCommand.var_Container) || !findVar(second, fTmpVar) ||
      fCommand.var_Container.value.ValueType != fTmpVar.value.ValueType)
    return parseFail();
  // Replaces the provisional it_Var_LessThan with the operator's own statement before the branch
  // is parsed.
  fCommand.engine_Command.identificatior = *ident;
  const auto holds = conditionHolds(*ident, fTmpVar.value.ValueType, fCommand.var_Container.value.CurrentValue,
                                    fTmpVar.value.CurrentValue);
  if (!holds) return parseFail();
  fIfCase = conditionForm();
  const std::u16string next = rowText(fCurrentIndex + 1);
  switch (fIfCase) {
    case TIfCases::ite_IfOnly:
      return parseBranch(*holds ? sameRow : u"");
    // With a then-row present the statement written on the condition's own row is not used,
    // whatever the result.
    case TIfCases::ite_IfThen:
      return parseBranch(*holds ? next.substr(kThen.size()) : u"");
    // Here the condition's own row carries the then-part, and the next row only the else-part.
    case TIfCases::ite_Else:
      return parseBranch(*holds ? sameRow : next.substr(kElse.size()));
    // conditionForm has seen both keywords at the start of these rows, so cutting their lengths
    // off leaves exactly the branch statements.
    case TIfCases::ite_IfThenElse:
      return parseBranch(*holds ? next.substr(kThen.size()) : rowText(fCurrentIndex + 2).substr(kElse.size()));
  }
  return parseFail();
}

// Asks the user during the parse and then parses the branch the answer picks; the statement itself
// has nothing left to do when it runs.
bool TScriptEngine::parseIfQuestion() {
  fIfCase = conditionForm();
  // A question needs a branch row after it, and a then-row a row after that; without them
  // the row fails before the question is asked.
  if (fIfCase == TIfCases::ite_IfOnly || (fIfCase == TIfCases::ite_IfThen && fCurrentIndex + 2 >= fRows.Count()))
    return parseFail();
  // The statement recognised for the row carries the preselected answer and also tells which
  // keyword to cut off the question.
  const bool defaultYes = fCommand.engine_Command.identificatior == I::it_IfQuestion_Yes;
  const std::u16string question =
      script::replaceEscapeWords(textAfter(lowerText(fRow), defaultYes ? u"if_question:yes:" : u"if_question:no:"));
  const bool yes = askQuestion(question, defaultYes);
  fAskResult = yes ? TAskResult::ar_Yes : TAskResult::ar_No;
  const std::u16string next = rowText(fCurrentIndex + 1);
  switch (fIfCase) {
    case TIfCases::ite_IfThen:
      return parseBranch(yes ? next.substr(kThen.size()) : u"");
    // A question row has no statement of its own, so with only an else-row the answer yes leaves
    // nothing to do, unlike the same form in parseCondition.
    case TIfCases::ite_Else:
      return parseBranch(yes ? u"" : next.substr(kElse.size()));
    // Stands for then and else together; a question without a branch row was refused above.
    default:
      return parseBranch(yes ? next.substr(kThen.size()) : rowText(fCurrentIndex + 2).substr(kElse.size()));
  }
}

// Of "incdate:d:unit:3" the unit goes to Value_1 and the "3" to Value_2. The count is still text
// here and is read by runVarDate, which also settles the direction from the statement.
bool TScriptEngine::parseVarDate() {
  std::u16string rest = lowerText(fRow);
  const auto f = script::cutFields(rest, 3);  // incdate or decdate, variable, unit
  TMyVar& var = fCommand.var_Container;
  if (!f || !findVar((*f)[1], var) || var.value.ValueType != V::vt_DateTime) return parseFail();
  var.value.Value_1 = trimText((*f)[2]);
  var.value.Value_2 = rest;
  return true;
}

// Of "concat:vars:t:a:b" the target "t" goes to fTmpVar and the names "a" and "b" to fTempList.
// Only the target has to be a string; the joined variables may be of other types, since their
// texts are appended.
bool TScriptEngine::parseConcatVars() {
  std::u16string rest = lowerText(fRow);
  if (!cutWord(rest, u"concat") || !cutWord(rest, u"vars")) return parseFail();
  const auto target = cutField(rest);
  if (!target || !findVar(*target, fTmpVar) || fTmpVar.value.ValueType != V::vt_String) return parseFail();
  // The list is a member and outlives the row, so names left from an earlier concatenation have to
  // go first.
  fTempList.Clear();
  for (;;) {
    // The last name has no ":" behind it; cutField then gives nullopt and leaves the name in
    // `rest`, which is both the last entry and the sign to stop.
    const auto name = cutField(rest);
    const std::u16string current = name ? *name : rest;
    TMyVar joined;
    if (!findVar(current, joined)) return parseFail();
    // Names are kept rather than values, so that runConcatVars joins what the variables hold when
    // it runs.
    fTempList.Add(joined.ident.Name);
    if (!name) break;
  }
  return true;
}

bool TScriptEngine::parseConcatValue() {
  std::u16string rest = fRow;
  if (!cutWord(rest, u"concat") || !cutWord(rest, u"varandvalue")) return parseFail();
  const auto name = cutField(rest);
  TMyVar& var = fCommand.var_Container;
  if (!name || !findVar(*name, var) || var.value.ValueType != V::vt_String) return parseFail();
  // Set after findVar has filled the container; the text to append keeps its case, its blanks and
  // its colons.
  var.value.Value_1 = rest;
  return true;
}

bool TScriptEngine::parsePadding() {
  std::u16string rest = fRow;
  const auto f = script::cutFields(rest, 4);  // padvar, side, length, pad text
  TMyVar& var = fCommand.var_Container;
  // The order of the tests carries the work: findVar has to load the current value before padValue
  // pads it. An empty pad text is refused, as there would be nothing to pad with.
  if (!f || (*f)[3].empty() || !findVar(rest, var) || !padValue(var, (*f)[1], (*f)[2], (*f)[3])) return parseFail();
  return true;
}

// Like parsePadding, but the length and the pad text are taken from variables. The length variable
// may be of a type other than integer as long as its text reads as one.
bool TScriptEngine::parsePaddingWith() {
  std::u16string rest = fRow;
  const auto f = script::cutFields(rest, 4);  // padingwith, side, length variable, pad variable
  TMyVar countVar, padVar;
  TMyVar& var = fCommand.var_Container;
  if (!f || !findVar((*f)[2], countVar) || !findVar((*f)[3], padVar) || padVar.value.CurrentValue.empty() ||
      !findVar(rest, var) || !padValue(var, (*f)[1], countVar.value.CurrentValue, padVar.value.CurrentValue))
    return parseFail();
  return true;
}

// Reads "set:var:fromvar:target:source". Two variables of different types get kInvalidParameter,
// so the user can tell that from a missing name, which gets parseFail's default code.
bool TScriptEngine::parseFromVar() {
  std::u16string rest = lowerText(fRow);
  if (!cutWord(rest, u"set") || !cutWord(rest, u"var") || !cutWord(rest, u"fromvar")) return parseFail();
  const auto target = cutField(rest);
  if (!target || !findVar(*target, fCommand.var_Container) || !findVar(rest, fTmpVar)) return parseFail();
  if (fCommand.var_Container.value.ValueType != fTmpVar.value.ValueType) return parseFail(kInvalidParameter);
  return true;
}

// One row form with several meanings, settled by what the registry knows of the name: a new name
// becomes a jump target, a known jump target is just passed, and the name of a loop marks that
// loop's end.
bool TScriptEngine::parseLabel() {
  const std::u16string name = trimText(lowerText(fRow.substr(1)));
  TEngineCommand& command = fCommand.engine_Command;
  if (name.empty()) {
    command.identificatior = I::it_Nothing;
    return true;
  }
  const int index = fLabels.find(name);
  if (index < 0) {
    // Registers the row where the label was met, which is why parseGoto can only lead back to a
    // label already passed.
    fLabels.add({name, std::u16string(script::LabelRegistry::kJump), fCurrentIndex, 0, 0});
    command.identificatior = I::it_Label_ForGotoJump;
    return true;
  }
  auto label = fLabels.read(index);
  if (!label) return parseFail(kGeneral);
  if (label->labelType != script::LabelRegistry::kLoop) {
    command.identificatior = I::it_Label_ForGotoJump;
    return true;
  }
  // The end of a counted loop: back to its start row until the passes are made.
  command.identificatior = I::it_Label_ForEndOfCycle;
  // While checking, the loop is neither counted nor repeated, so the check passes straight on to
  // the rows behind it.
  if (fChecking) return true;
  ++label->var_ValueFrom;
  // var_ValueFrom counts finished passes. With 3 passes wanted it reaches 1 and 2 and goes back,
  // then 3 < 3 fails and the run goes on. The test stands at the end, so the body is passed at
  // least once even for a count of 0.
  if (label->var_ValueFrom < label->var_ValueTo) {
    fCurrentIndex = label->begin_LineIndex;
    command.identificatior = I::it_WhileCycleStart;
  } else {
    // Back to 0, so that the loop counts afresh when the run comes to it again, for instance
    // inside an outer loop.
    label->var_ValueFrom = 0;
  }
  // `label` is changed as a local value here; without this write the next arrival would find the
  // old count and the loop would not end.
  fLabels.write(index, *label);
  return true;
}

// Reads "*name,count". Only the upper limit of the count is tested, against kMaxLoopPasses; the
// matching ":name" row does the counting.
bool TScriptEngine::parseLoopStart() {
  const std::u16string row = lowerText(fRow).substr(1);
  const std::size_t comma = row.find(u',');
  if (comma == std::u16string::npos) return parseFail();
  const std::u16string name = trimText(row.substr(0, comma));
  const auto count = parseInt32(trimText(row.substr(comma + 1)));
  if (name.empty() || !count || *count > kMaxLoopPasses) return parseFail();
  // Added only once: when the end row leads back here the label already exists, and adding it
  // again would lose the passes counted so far.
  if (fLabels.find(name) < 0)
    fLabels.add({name, std::u16string(script::LabelRegistry::kLoop), fCurrentIndex, 0, *count});
  return true;
}

// The 5 is the length of "goto:", the prefix by which the row was recognised.
bool TScriptEngine::parseGoto() {
  const std::u16string name = trimText(fRow.substr(5));
  const int index = fLabels.find(name);
  if (index < 0) {
    // A label not met so far is no error; the row is turned into one that does nothing.
    fCommand.engine_Command.identificatior = I::it_Nothing;
    return true;
  }
  const auto label = fLabels.read(index);
  if (!label) return parseFail(kGeneral);
  // Only a jump target already passed; a loop's label is no target.
  if (label->labelType != script::LabelRegistry::kJump) {
    fCommand.engine_Command.identificatior = I::it_Nothing;
  } else if (!fChecking) {
    // The jump is made by moving fCurrentIndex during the parse; while checking it is left out, or
    // a backward jump could keep the check going round.
    fCurrentIndex = label->begin_LineIndex;
  }
  return true;
}

// Looks ahead from the next row for the first one that is exactly "goto:label" or ":label", apart
// from case and outer blanks. The index found travels to runBreak as text in CurrentValue, and a
// break without such a row behind it fails to parse.
bool TScriptEngine::parseBreak() {
  const std::u16string row = lowerText(fRow);
  const std::u16string label = trimText(row.substr(row.find(u':') + 1));
  const std::u16string jump = u"goto:" + label, end = u":" + label;
  for (int i = fCurrentIndex + 1; i < fRows.Count(); ++i) {
    const std::u16string candidate = lowerText(trimText(fRows[i]));
    if (candidate == jump || candidate == end) {
      fCommand.var_Container.value.CurrentValue = platform::intToStr(i);
      return true;
    }
  }
  return parseFail();
}

bool TScriptEngine::parseFormat() {
  const std::u16string row = lowerText(fRow);
  // Finds the second colon by starting behind the first, so the value may itself be a colon: in
  // "set:time_separator::" the second colon is at index 18 and the value is the ":" at 19.
  const std::size_t second = row.find(u':', row.find(u':') + 1);
  fFormatValue = row.substr(second + 1);
  // runFormat takes the first character of this value without asking, so an empty one has to be
  // refused here.
  if (fFormatValue.empty()) return parseFail();
  return true;
}

// A bare "#" is a pause of 0. The limit applies to both signs because runSleep uses the amount
// without its sign.
bool TScriptEngine::parseSleep() {
  const std::u16string text = trimText(fRow.substr(1));
  TVar_Values& value = fCommand.var_Container.value;
  if (text.empty()) {
    value.Value_1 = u"0";
    return true;
  }
  const auto ms = readInteger(text);
  if (!ms || *ms > kMaxSleepMs || *ms < -kMaxSleepMs) return parseFail();
  value.Value_1 = text;
  return true;
}

bool TScriptEngine::parseMessage() {
  const std::u16string text = fRow.substr(1);
  // A text of blanks alone is kept, since replaceEscapeWords would trim it to nothing: "^"
  // followed by a blank shows a message, while a bare "^" shows none.
  fCommand.var_Container.value.Value_1 = trimText(text).empty() ? text : script::replaceEscapeWords(text);
  return true;
}

bool TScriptEngine::parseExitQuestion() {
  const bool yes = fCommand.engine_Command.identificatior == I::it_ExitQYes;
  const std::u16string text = textAfter(fRow, yes ? u"exit_question:yes:" : u"exit_question:no:");
  // The same rule as for messages: a question made of blanks stays as written instead of being
  // trimmed away.
  fCommand.var_Container.value.Value_1 = trimText(text).empty() ? text : script::replaceEscapeWords(text);
  return true;
}

bool TScriptEngine::parseStopAfterError() {
  fCommand.var_Container.value.Value_1 = textAfter(fRow, u"stop_after_error:");
  return true;
}

// ---- runners ----

bool TScriptEngine::runStep() { return true; }

bool TScriptEngine::runDirect() {
  return runDeviceCommand(fCommand.printer_Command.commandValue, fCommand.printer_Command.inputText);
}

bool TScriptEngine::runClockSet() { return runDirect(); }

bool TScriptEngine::runClockGet() { return runDirect(); }

bool TScriptEngine::runClockToVar() {
  // A copy of its own, so the target does not depend on what happens to fCommand during the device
  // call.
  const TMyVar var = fCommand.var_Container;
  if (!runDeviceCommand(kGetClockCommand, u"")) return false;
  // With the second packet format the error code comes first and the clock after it.
  std::u16string text = fLastOutput;
  if (fFiscalDevice->lowLevel().ProtocolType() == TPacketFormat::protocol_Type2) {
    platform::StringList fields;
    common::TFDMisc::fillAnswerList(fLastOutput, &fDelimiters, &fields);
    // With fewer than two fields there is no clock in the answer, and an empty text goes on to the
    // reading below.
    text = fields.Count() > 1 ? fields[1] : std::u16string();
  }
  const auto clock = script::readDateTime(text);
  // The clock is stored in the form dateTimeText gives it, not as the device wrote it, and an
  // unreadable answer leaves the variable unchanged.
  if (!clock || !fVars.write(var.ident, V::vt_DateTime, script::dateTimeText(*clock))) {
    setCode(kBadDeclaration);
    return false;
  }
  return true;
}

bool TScriptEngine::runOutputToVar() { return writeChecked(fCommand.var_Container, fLastOutput); }

bool TScriptEngine::runFieldToVar() {
  platform::StringList fields;
  common::TFDMisc::fillAnswerList(fLastOutput, &fDelimiters, &fields);
  // Tested before the number is narrowed to int; the parser already refused negative ones. With 3
  // fields the numbers 0 to 2 are valid.
  if (fFieldNumber >= fields.Count()) {
    setCode(kFieldOutOfRange);
    return false;
  }
  return writeChecked(fCommand.var_Container, fields[static_cast<int>(fFieldNumber)]);
}

bool TScriptEngine::runVarCreate() {
  const TMyVar& var = fCommand.var_Container;
  // A variable that exists keeps its value and type, so a declaration passed again in a loop does
  // not reset it.
  if (!fVars.find(var.ident.Name)) fVars.add(var.ident.Name, var.value.ValueType, var.value.Value_1);
  return true;
}

bool TScriptEngine::runVarAssign() {
  return writeChecked(fCommand.var_Container, fCommand.var_Container.value.Value_1);
}

bool TScriptEngine::runVarShow() {
  const TMyVar& var = fCommand.var_Container;
  showMessage(u"The value of the variable \"" + var.ident.Name + u"\" is: \n\"" + var.value.CurrentValue + u"\"");
  return true;
}

bool TScriptEngine::runVarPrint() {
  const TMyVar& var = fCommand.var_Container;
  // Without a handler the row does nothing and still succeeds.
  if (OnPrintValue) OnPrintValue(this, fCurrentIndex, var.ident.Name + u" := " + var.value.CurrentValue);
  return true;
}

// Runs both directions and tells them apart by the statement in the command. Integer types are
// calculated in 64 bits and held to their own range, reals must stay finite, and other types are
// refused with kBadDeclaration.
bool TScriptEngine::runVarInc() {
  const TMyVar& var = fCommand.var_Container;
  const bool up = fCommand.engine_Command.identificatior == I::it_Var_IncValue;
  std::u16string result;
  if (const auto range = script::intRange(var.value.ValueType)) {
    const auto value = readInteger(var.value.CurrentValue), step = readInteger(var.value.Value_1);
    std::int64_t sum = 0;
    // The builtins return true when the 64-bit result overflows, which is tested before the range.
    // With an upper bound of 255, a value of 250 increased by 10 gives 260 and is refused rather
    // than wrapped.
    if (!value || !step ||
        (up ? __builtin_add_overflow(*value, *step, &sum) : __builtin_sub_overflow(*value, *step, &sum)) ||
        sum < range->low || sum > range->high) {
      setCode(kBadDeclaration);
      return false;
    }
    result = platform::intToStr(sum);
  } else if (var.value.ValueType == V::vt_Real) {
    const auto value = script::readReal(var.value.CurrentValue), step = script::readReal(var.value.Value_1);
    if (!value || !step || !std::isfinite(up ? *value + *step : *value - *step)) {
      setCode(kBadDeclaration);
      return false;
    }
    result = script::realText(up ? *value + *step : *value - *step);
  } else {
    setCode(kBadDeclaration);
    return false;
  }
  return writeChecked(var, result);
}

bool TScriptEngine::runVarDate() {
  const TMyVar& var = fCommand.var_Container;
  const auto value = script::readDateTime(var.value.CurrentValue);
  const auto count = readInteger(var.value.Value_2);
  const bool up = fCommand.engine_Command.identificatior == I::it_Var_IncDate;
  // The smallest 64-bit number has no positive counterpart, so negating it for a decrease would
  // overflow; it is refused for both directions.
  const auto moved = value && count && *count != INT64_MIN
                         ? script::shiftDateTime(*value, var.value.Value_1, up ? *count : -*count)
                         : std::nullopt;
  if (!moved) {
    setCode(kBadDeclaration);
    return false;
  }
  return writeChecked(var, script::dateTimeText(*moved));
}

bool TScriptEngine::runConcatVars() {
  TMyVar target;
  // Reads the target anew by name, since the parser's copy may be older than the value held now.
  if (!findVar(fTmpVar.ident.Name, target)) return false;
  std::u16string value = target.value.CurrentValue;
  // Joins everything in a local text and writes once at the end, so the target may be among the
  // joined names: with t = "ab", "concat:vars:t:t" gives "abab".
  for (const std::u16string& name : fTempList) {
    TMyVar joined;
    if (!findVar(name, joined)) return false;
    value += joined.value.CurrentValue;
  }
  return writeChecked(target, value);
}

bool TScriptEngine::runConcatValue() {
  TMyVar var;
  if (!findVar(fCommand.var_Container.ident.Name, var)) return false;
  return writeChecked(var, var.value.CurrentValue + fCommand.var_Container.value.Value_1);
}

// Stores the text padValue prepared during the parse. writeChecked trims values that are not
// strings, so blanks padded onto a number do not stay.
bool TScriptEngine::runWriteValue1() {
  return writeChecked(fCommand.var_Container, fCommand.var_Container.value.Value_1);
}

bool TScriptEngine::runFromVar() {
  TMyVar source;
  // Only the name in fTmpVar is used; the source value is read again at this point.
  if (!findVar(fTmpVar.ident.Name, source)) return false;
  return writeChecked(fCommand.var_Container, source.value.CurrentValue);
}

bool TScriptEngine::runFormat() {
  // Changes the settings object itself, so the new format stays in force after this row.
  // Separators take only the first character of the value, formats the whole text.
  platform::FormatSettings& fs = platform::formatSettings();
  const char16_t first = fFormatValue.front();
  switch (fCommand.engine_Command.identificatior) {
    case I::it_Set_DateSeparator:
      fs.DateSeparator = first;
      break;
    case I::it_Set_TimeSeparator:
      fs.TimeSeparator = first;
      break;
    case I::it_Set_DecimalSeparator:
      fs.DecimalSeparator = first;
      break;
    case I::it_Set_ShortDateFormat:
      fs.ShortDateFormat = fFormatValue;
      break;
    case I::it_Set_ShortTimeFormat:
      fs.ShortTimeFormat = fFormatValue;
      break;
    case I::it_Set_LongTimeFormat:
      fs.LongTimeFormat = fFormatValue;
      break;
    case I::it_Set_LongDateFormat:
      fs.LongDateFormat = fFormatValue;
      break;
    default:
      return false;
  }
  return true;
}

bool TScriptEngine::runSleep() {
  const auto ms = readInteger(fCommand.var_Container.value.Value_1).value_or(0);
  // The parse refused a pause longer than kMaxSleepMs.
  const std::int64_t kept = std::clamp<std::int64_t>(ms, -kMaxSleepMs, kMaxSleepMs);
  // The sign is dropped, so "#-200" pauses as long as "#200". The clamp above keeps the negation
  // within range.
  pause(static_cast<std::uint32_t>(kept < 0 ? -kept : kept));
  return true;
}

bool TScriptEngine::runMessage() {
  const std::u16string& text = fCommand.var_Container.value.Value_1;
  if (!text.empty()) showMessage(text);
  return true;
}

bool TScriptEngine::runExitQuestion() {
  const bool defaultYes = fCommand.engine_Command.identificatior == I::it_ExitQYes;
  if (askQuestion(fCommand.var_Container.value.Value_1, defaultYes)) {
    // The answer that ends the run: to the last row, and the run stops before the next.
    fCurrentIndex = fRows.Count() - 1;
    fInterrupt.store(true);
  } else {
    // On the other answer the runner moves to the next row itself.
    ++fCurrentIndex;
  }
  return true;
}

bool TScriptEngine::runBreak() {
  // The text was written by parseBreak from a number, so it can be read back without a test. A
  // label found at index 7 makes the run go on at row 8, behind the label, so a loop's end row is
  // not counted again.
  fCurrentIndex = static_cast<std::int32_t>(*parseInt32(fCommand.var_Container.value.CurrentValue)) + 1;
  return true;
}

bool TScriptEngine::runStopAfterError() {
  const std::u16string& value = fCommand.var_Container.value.Value_1;
  // A row with nothing after the colon leaves the switch as it is.
  if (!value.empty()) fStopOnError = platform::toUpper(value) == u"TRUE";
  return true;
}

// ---- the statement table ----

const TScriptEngine::StatementEntry& TScriptEngine::statement(TIdentType ident) {
  using E = TScriptEngine;
  // Indexed by the numeric value of the statement, so the rows have to stand in the order of
  // TIdentType. The first flag is set for the three statements whose runners move fCurrentIndex
  // themselves, the second for declarations and format settings. Statements that share a parser or
  // runner are told apart there by the command's identificatior.
  static const StatementEntry kTable[] = {
      {I::it_Nothing, &E::parseNothing, &E::runStep},
      {I::it_Comments, &E::parseNothing, &E::runStep},
      {I::it_FPCommand, &E::parseDirect, &E::runDirect},
      {I::it_FPCommandWitVar, &E::parseDirectWithVar, &E::runDirect},
      {I::it_FPCommandWitVar2, &E::parseDirectWithVar2, &E::runDirect},
      {I::it_Set_DateTime_PC, &E::parseClockFromPc, &E::runClockSet},
      {I::it_Set_DateTime_Custom, &E::parseClockCustom, &E::runClockSet},
      {I::it_Set_DateTime_FromVar, &E::parseClockFromVar, &E::runClockSet},
      {I::it_Get_DateTime, &E::parseClockGet, &E::runClockGet},
      {I::it_Get_DateTime_ToVar, &E::parseClockToVar, &E::runClockToVar},
      {I::it_Get_OutputToVar, &E::parseOutputToVar, &E::runOutputToVar},
      {I::it_Get_FieldByNumToVar, &E::parseFieldToVar, &E::runFieldToVar},
      {I::it_Var_Create, &E::parseVarCreate, &E::runVarCreate, false, true},
      {I::it_Var_Modification, &E::parseVarAssign, &E::runVarAssign},
      {I::it_Var_ShowValue, &E::parseVarShow, &E::runVarShow},
      {I::it_Var_IncValue, &E::parseVarAssign, &E::runVarInc},
      {I::it_Var_DecValue, &E::parseVarAssign, &E::runVarInc},
      // A condition's parser runs the chosen branch's parser; what remains runs as a step.
      {I::it_Var_LessThan, &E::parseCondition, &E::runStep},
      {I::it_Var_LessOrEqualThan, &E::parseCondition, &E::runStep},
      {I::it_Var_EqualTo, &E::parseCondition, &E::runStep},
      {I::it_Var_MoreOrEqualThan, &E::parseCondition, &E::runStep},
      {I::it_Var_MoreThan, &E::parseCondition, &E::runStep},
      {I::it_Var_DifferentThan, &E::parseCondition, &E::runStep},
      {I::it_Var_IncDate, &E::parseVarDate, &E::runVarDate},
      {I::it_Var_DecDate, &E::parseVarDate, &E::runVarDate},
      {I::it_Var_ConcatVars, &E::parseConcatVars, &E::runConcatVars},
      {I::it_Var_ConcatVarAndValue, &E::parseConcatValue, &E::runConcatValue},
      {I::it_Var_Padding, &E::parsePadding, &E::runWriteValue1},
      {I::it_Var_PaddingWith, &E::parsePaddingWith, &E::runWriteValue1},
      {I::it_Var_FromVar, &E::parseFromVar, &E::runFromVar},
      {I::it_Var_Print, &E::parseVarShow, &E::runVarPrint},
      {I::it_Undefined_Label, &E::parseLabel, &E::runStep},
      {I::it_Label_ForEndOfCycle, &E::parseNothing, &E::runStep},
      {I::it_Label_ForGotoJump, &E::parseNothing, &E::runStep},
      {I::it_Set_DateSeparator, &E::parseFormat, &E::runFormat, false, true},
      {I::it_Set_TimeSeparator, &E::parseFormat, &E::runFormat, false, true},
      {I::it_Set_DecimalSeparator, &E::parseFormat, &E::runFormat, false, true},
      {I::it_Set_ShortDateFormat, &E::parseFormat, &E::runFormat, false, true},
      {I::it_Set_ShortTimeFormat, &E::parseFormat, &E::runFormat, false, true},
      {I::it_Set_LongTimeFormat, &E::parseFormat, &E::runFormat, false, true},
      {I::it_Set_LongDateFormat, &E::parseFormat, &E::runFormat, false, true},
      {I::it_WhileCycleStart, &E::parseLoopStart, &E::runStep},
      {I::it_GotoCycleEnd, &E::parseGoto, &E::runStep},
      {I::it_Sleep, &E::parseSleep, &E::runSleep},
      {I::it_Message, &E::parseMessage, &E::runMessage},
      {I::it_ExitQYes, &E::parseExitQuestion, &E::runExitQuestion, true},
      {I::it_ExitQNo, &E::parseExitQuestion, &E::runExitQuestion, true},
      {I::it_BreakCycle, &E::parseBreak, &E::runBreak, true},
      {I::it_IfQuestion_Yes, &E::parseIfQuestion, &E::runStep},
      {I::it_IfQuestion_No, &E::parseIfQuestion, &E::runStep},
      {I::it_StopAfterError, &E::parseStopAfterError, &E::runStopAfterError},
  };
  // Catches a missing or surplus row when compiling, but not two rows in swapped places; the ident
  // comparison in the lookup covers that.
  static_assert(sizeof(kTable) / sizeof(kTable[0]) == kIdentTypeCount, "one row per statement");
  const int index = static_cast<int>(ident);
  // Returned for a number outside the table or a row whose ident does not fit its place. Its
  // parser is null, which marks it off from the real it_Nothing entry.
  static const StatementEntry kNone{I::it_Nothing, nullptr, &E::runStep};
  return index >= 0 && index < kIdentTypeCount && kTable[index].ident == ident ? kTable[index] : kNone;
}

}  // namespace varnik::device
