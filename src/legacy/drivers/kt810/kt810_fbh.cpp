#include "legacy/drivers/kt810/kt810_fbh.hpp"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "common/frame/frame_codec.hpp"
#include "legacy/drivers/helpers.hpp"
#include "legacy/drivers/kt810/value_checks.hpp"
#include "platform/format_settings.hpp"
#include "platform/string_list.hpp"
#include "platform/text.hpp"

namespace varnik::legacy {
namespace {

using kt810::Command;
using kt810::Dir;
using kt810::Folder;

// Texts of the parameters and answers of this family.
constexpr std::uint16_t kTextPage = 1250;
// The most data one request frame of this stack carries; a longer data field cannot be
// sent as it stands.
constexpr std::size_t kMaxDataField = frame::maxRequestData(frame::Format::Type1);

struct StatusBit {
  const char16_t* text;
  bool error;
};

// Status byte 0..5, bit 0..7. The "#" and "*" marks belong to the texts; which bits make an
// exchange fail is given by the flag alone.
const StatusBit kStatusBits[6][8] = {
    {{u"# Incoming data has syntax error", true},
     {u"# Invalid command code", true},
     {u"The clock needs setting", true},
     {u"Customer display is not connected", false},
     {u"# Failure in printing mechanism", true},
     {u"General error - OR of all errors marked with #.", true},
     {u"IOSA number is set", false},
     {u"Reserved", false}},
    {{u"If during command some of the fields for the sums overflow", true},
     {u"# Command cannot be performed in the current fiscal mode", true},
     {u"# RAM reset was performed", true},
     {u"# Low battery level", true},
     {u"# RAM failure after turning ON", true},
     {u"Paper cover is open", false},
     {u"Service in progress", false},
     {u"Reserved", false}},
    {{u"# Out of paper", true},
     {u"Not enough paper", false},
     {u"There are less less than 1 MB free in electronic journal.", false},
     {u"A fiscal receipt is opened", false},
     {u"Coming end of electronic journal (10MB free)", false},
     {u"A non fiscal receipt is opened", false},
     {u"Reclamation receipt is open", false},
     {u"Reserved", false}},
    {{u"Transperant display is set", false},
     {u"Not used", false},
     {u"com port  speed switch", false},
     {u"Auto paper cutiing is activated", false},
     {u"Narrow paper", false},
     {u"com port  speed switch", false},
     {u"com port  speed switch", false},
     {u"com port  speed switch", false}},
    {{u"* Fiscal memory write error", true},
     {u"Serial number is set", false},
     {u"No fiscal memory", true},
     {u"Less than 50 records can be stored in the fiscal memory", false},
     {u"* Fiscal memory is full", true},
     {u"OR of all mistakes marked by * from bytes 4 and 5", true},
     {u"Error in reading the fiscal memory", true},
     {u"Reserved", false}},
    {{u"* Fiscal memory is in read-only mode", true},
     {u"The fiscal memory is formatted", false},
     {u"* Last record in the fiscal memory is not successful", true},
     {u"Printer is in a fiscal mode", false},
     {u"Tax rates have been entered at least once", false},
     {u"Fiscal memory number is set", false},
     {u"VAT number is set", false},
     {u"Reserved", false}},
};

struct ErrorText {
  std::initializer_list<std::int32_t> codes;
  const char16_t* english;
  const char16_t* bulgarian;
};

const ErrorText kErrorTexts[] = {
    {{-1, -2, -3}, u"Failed execution of internal initialization.", u"Неуспешно изпълнение на вътрешна инициализация."},
    {{-10500}, u"Missing input parameter.", u"Липсващ входящ параметър."},
    {{-10502},
     u"Check for exceeding the upper limit of the parameter (length).",
     u"Проверка за превишаване на горна граница на дължината на параметъра."},
    {{-10503, -10514},
     u"Check for exceeding the lower limit of the parameter (length).",
     u"Проверка за превишаване на долна граница на дължината на параметъра."},
    {{-10504, -10515},
     u"Check for availability in the enumerated list of values.",
     u"Проверка за наличие на стойността на параметъра в изброен списък от стойности."},
    {{-10505, -10516},
     u"Check whether the parameter is real number.",
     u"Проверка за това дали параметъра е реално число."},
    {{-10506},
     u"Check for exceeding the upper limit of the parameter (Currency value).",
     u"Проверка за превишаване на горна граница на параметъра."},
    {{-10507},
     u"Check for exceeding the lower limit of the parameter (Currency value).",
     u"Проверка за превишаване на долна граница на параметъра."},
    {{-10508, -10519},
     u"Check for exceeding the upper limit of the parameter (QTY value).",
     u"Проверка за превишаване на горна граница на параметъра."},
    {{-10509, -10520},
     u"Check for exceeding the lower limit of the parameter (QTY value).",
     u"Проверка за превишаване на долна граница на параметъра."},
    {{-10510, -10521},
     u"Check whether the parameter is an integer value.",
     u"Проверка за това дали параметъра е цяло число."},
    {{-10511, -10522},
     u"Check for exceeding the upper limit of the parameter (INT value).",
     u"Проверка за превишаване на горна граница на параметъра."},
    {{-10512, -10523},
     u"Check for exceeding the lower limit of the parameter (INT value).",
     u"Проверка за превишаване на долна граница на параметъра."},
    {{-10513},
     u"Check for exceeding the upper limit.",
     u"Проверка за превишаване на горна граница на дължината на параметъра."},
    {{-10517},
     u"Check for exceeding the upper limit of the parameter (Currency value).",
     u"Проверка за превишаване на горна граница на параметъра.(Currency value)."},
    {{-10518},
     u"Check for exceeding the lower limit of the parameter (Currency value).",
     u"Проверка за превишаване на долна граница на параметъра.(Currency value)."},
    {{-10524},
     u"Missing output parameter.",
     u"При отговор от устройството - липсва изходящ параметър, описан в документацията."},
};

std::u16string wide(std::string_view ascii) { return platform::fromAscii(ascii); }
std::u16string num(long long n) { return platform::intToStr(n); }

std::u16string messageOf(const std::exception& e) { return platform::fromUtf8(e.what()); }

// The name a method's log lines carry.
std::u16string logName(const Command& c) { return wide(c.logs.name.empty() ? c.name : c.logs.name); }

// The length an input is cut to when cutting is on: its length-at-most limit, if any.
std::size_t cutLength(const kt810::Param& p) {
  for (const auto& r : p.rules)
    if (r.check == kt810::Check::LengthAtMost) return static_cast<std::size_t>(r.limit);
  return std::string::npos;
}

bool anyRules(const Command& c, Dir dir) {
  return std::any_of(c.params.begin(), c.params.end(),
                     [dir](const kt810::Param& p) { return p.dir == dir && p.rules.size() > 0; });
}

// The rules of every parameter of one direction, in order, against its value.
template <class Value>
std::int32_t checkAll(const Command& c, Dir dir, std::span<Value* const> values) {
  std::size_t slot = 0;
  for (const auto& p : c.params) {
    if (p.dir != dir) continue;
    const auto side = dir == Dir::In ? kt810::Side::Input : kt810::Side::Output;
    if (const int code = kt810::checkValue(p.rules, *values[slot], side)) return code;
    ++slot;
  }
  return 0;
}

// The answer from the field `index` on: what follows the index-th separator.
std::u16string restFrom(std::u16string_view text, int index, std::string_view separators) {
  std::size_t pos = 0;
  for (int k = 0; k < index; ++k) {
    pos = text.find_first_of(wide(separators), pos);
    if (pos == std::u16string_view::npos) return {};
    ++pos;
  }
  return std::u16string(text.substr(pos));
}

}  // namespace

TKT810_FBH::TKT810_FBH(std::int32_t port, std::int32_t baudrate) : TFP_BASE(port, baudrate) { INIT_SWITHCES(); }

TKT810_FBH::~TKT810_FBH() = default;

// ---------------------------------------------------------------------------------------
// Status bits

bool TKT810_FBH::Check_Status() {
  FLastErrorMessage.clear();
  setLastErrorBg({});
  bool ok = true;
  std::u16string bg;
  try {
    const std::uint16_t page = SERIAL_CONNECTION->codePage;
    for (const auto& byte : ERROR_SWITCHES)
      for (auto bit = byte.rbegin(); bit != byte.rend(); ++bit) {
        if (!bit->toCheckForError || !bit->SW_VAL) continue;
        ok = false;
        const std::u16string line = bit->ERR_MSG + u"\r\n";
        FLastErrorMessage += WideStringToAnsiString(line, page);
        bg += line;
      }
  } catch (const std::exception& e) {
    ok = false;
    writeErrorLog(SERIAL_CONNECTION->fLog_Folder, u"TKT810_FBH.Check_Status: " + messageOf(e));
  }
  if (ok) {
    FLastErrorMessage.clear();
    bg.clear();
  }
  setLastErrorBg(std::move(bg));
  return ok;
}

void TKT810_FBH::GET_STBYTE(int index) {
  if (index < 0 || index > 5) return;
  TFP_BASE::GET_STBYTE(index);
  const std::uint8_t value = F_S(index);
  for (int bit = 0; bit < 8; ++bit) ERROR_SWITCHES[std::size_t(index)][std::size_t(bit)].SW_VAL = (value >> bit) & 1;
}

void TKT810_FBH::INIT_SWITHCES() {
  TFP_BASE::INIT_SWITHCES();
  for (std::size_t byte = 0; byte < 6; ++byte)
    for (std::size_t bit = 0; bit < 8; ++bit) {
      T_SWITCH_VALUE& s = ERROR_SWITCHES[byte][bit];
      s.SW_VAL = false;
      s.ERR_MEN = kStatusBits[byte][bit].text;
      s.ERR_MSG = s.ERR_MEN;
      s.toCheckForError = kStatusBits[byte][bit].error;
    }
}

void TKT810_FBH::offSwithcesChecking() {
  TFP_BASE::offSwithcesChecking();
  for (auto& byte : ERROR_SWITCHES)
    for (T_SWITCH_VALUE& s : byte) s.toCheckForError = false;
}

bool TKT810_FBH::GET_BIT_STATE(int BYTE_INDEX, int BIT_INDEX) const {
  const T_SWITCH_VALUE* s = statusSwitch(BYTE_INDEX, BIT_INDEX);
  return s != nullptr && s->SW_VAL;
}

std::string TKT810_FBH::GET_STATUS_DESCRIPTIONEX(int BYTE_INDEX, int BIT_INDEX, int LANG_TRGT) const {
  const T_SWITCH_VALUE* s = statusSwitch(BYTE_INDEX, BIT_INDEX);
  if (s == nullptr) return {};
  return WideStringToAnsiString(LANG_TRGT == 0 ? s->ERR_MSG : s->ERR_MEN, kTextPage);
}

// ---------------------------------------------------------------------------------------
// Last error

void TKT810_FBH::setLastErrorBg(std::u16string text) {
  lastErrorBg_ = std::move(text);
  FLastErrorMessage_BG = WideStringToAnsiString(lastErrorBg_, kTextPage);
}

void TKT810_FBH::SET_ERROR_MESSAGE(std::int32_t TRGT_CODE) {
  std::u16string english = u"Unknown error.";
  std::u16string bulgarian = u"Неизвестна грешка.";
  try {
    if (TRGT_CODE == -4 || TRGT_CODE == -5) {
      const std::u16string oldEnglish = AnsiStringToWideString(FLastErrorMessage, SERIAL_CONNECTION->codePage);
      english = u"Unsuccessful command execution.\r\n";
      english += oldEnglish.empty() ? u"Please check the link with this fiscal!"
                                    : u"Some of the status bytes:\r\n" + oldEnglish;
      // Both languages list the same bits: Check_Status gives them the same texts, but a
      // read without an answer empties only the English list, and a Bulgarian list left from
      // an earlier call would name bits of another answer.
      bulgarian = u"Неуспешно изпълнение на командата.\r\n";
      bulgarian += oldEnglish.empty() ? u"Моля проверете връзката с фискалното устройство!"
                                      : u"Състояние на някои от статус байтовете:\r\n" + oldEnglish;
    } else {
      for (const ErrorText& t : kErrorTexts)
        if (std::find(t.codes.begin(), t.codes.end(), TRGT_CODE) != t.codes.end()) {
          english = t.english;
          bulgarian = t.bulgarian;
        }
    }
  } catch (const std::exception& e) {
    writeErrorLog(unitLogFolder(), u"TKT810_FBH.SET_ERROR_MESSAGE:" + messageOf(e));
  }
  FLastErrorCode = TRGT_CODE;
  FLastErrorMessage = WideStringToAnsiString(english, kTextPage);
  setLastErrorBg(std::move(bulgarian));
}

std::u16string TKT810_FBH::GET_LASTERROR(std::int32_t LANG_TRGT) const {
  try {
    if (LANG_TRGT == 0) return lastErrorBg_;
    if (LANG_TRGT == 1) return AnsiStringToWideString(FLastErrorMessage, kTextPage);
  } catch (const std::exception& e) {
    writeErrorLog(unitLogFolder(), u"Exception in TKT810_FBH.GET_LASTERROR:" + messageOf(e));
  }
  return {};
}

void TKT810_FBH::writeDebugDump(bool withResult, std::int32_t result) const {
  const TConnector& con = *SERIAL_CONNECTION;
  if (!con.fDebugMode) return;
  std::u16string t = u"[" + platform::dateTimeToStr(platform::localNow()) + u"]: \r\n";
  if (withResult) t += u"Result = " + num(result) + u"\r\n";
  t += u"Last error message: " + AnsiStringToWideString(FLastErrorMessage, kTextPage) + u"\r\n";
  for (std::size_t byte = 0; byte < 6; ++byte)
    for (std::size_t bit = 0; bit < 8; ++bit) {
      const T_SWITCH_VALUE& s = ERROR_SWITCHES[byte][bit];
      t += s.SW_VAL ? u"True : " : u"False: ";
      t += u"Status bit[" + num(long(byte)) + u"," + num(long(bit)) + u"](" + s.ERR_MEN + u")\r\n";
    }
  writeDebugLog(con.fLog_Folder, con.fLog_FileName, t);
}

void TKT810_FBH::logError(Folder folder, std::u16string_view text) const {
  // The writer makes the folder when it is missing; one that cannot be made loses the line,
  // never the call.
  writeErrorLog(folder == Folder::Unit ? unitLogFolder() : SERIAL_CONNECTION->fLog_Folder, text);
}

// ---------------------------------------------------------------------------------------
// Raw pass-throughs

bool TKT810_FBH::CUSTOM_CMD(std::int32_t Cmd, std::string& INPUT_STR, std::string& OUTPUT_STR) {
  bool ok = false;
  try {
    ok = CUSTOM_CMD_1(Cmd, INPUT_STR, OUTPUT_STR);
  } catch (const std::exception& e) {
    writeErrorLog(unitLogFolder(), u"Exception in TKT810_FBH.CUSTOM_CMD:" + messageOf(e));
  }
  if (!ok) writeDebugDump(false, 0);
  return ok;
}

std::u16string TKT810_FBH::CUSTOM_CMD_2(std::int32_t Cmd, std::string& INPUT_STR) {
  std::string answer;
  try {
    if (!CUSTOM_CMD_1(Cmd, INPUT_STR, answer)) writeDebugDump(false, 0);
  } catch (const std::exception& e) {
    writeErrorLog(unitLogFolder(), u"Exception in TKT810_FBH.CUSTOM_CMD_2:" + messageOf(e));
  }
  return AnsiStringToWideString(answer, kTextPage);
}

// ---------------------------------------------------------------------------------------
// The command methods

std::int32_t TKT810_FBH::runCommand(std::size_t row, std::span<const std::string* const> inputs,
                                    std::span<std::string* const> outputs) {
  return run(kt810::commands()[row], inputs, outputs);
}

std::int32_t TKT810_FBH::run(const Command& c, std::span<const std::string* const> inputs,
                             std::span<std::string* const> outputs) {
  std::int32_t result = -1;
  for (std::string* o : outputs) o->clear();
  try {
    steps(c, inputs, outputs, result);
  } catch (const std::exception& e) {
    logError(c.logs.method, u"TKT810_FBH." + logName(c) + u": " + messageOf(e));
  }
  SET_ERROR_MESSAGE(result);
  if (result != 0) writeDebugDump(c.special == kt810::Special::StatusBytes, result);
  return result;
}

void TKT810_FBH::steps(const Command& c, std::span<const std::string* const> inputs,
                       std::span<std::string* const> outputs, std::int32_t& result) {
  const TConnector& con = *SERIAL_CONNECTION;
  const bool statusBytes = c.special == kt810::Special::StatusBytes;
  // The status command checks its option whatever the input-check setting says.
  if (anyRules(c, Dir::In) && (con.WITH_INPCHECK || statusBytes)) {
    result = checkAll(c, Dir::In, inputs);
    if (result != 0) return;
  }

  std::string data;
  if (!c.data.empty()) {
    result = -3;
    try {
      data = buildData(c, inputs);
      result = 0;
    } catch (const std::exception& e) {
      const std::u16string prefix = c.logs.shortConstructPrefix ? u"TKT810_FBH..CONSTRUCT_INPUT: "
                                                                : u"TKT810_FBH." + logName(c) + u".CONSTRUCT_INPUT: ";
      logError(c.logs.construct, prefix + messageOf(e));
      return;
    }
  }

  result = -4;
  std::string answer;
  const bool ok = statusBytes ? CUSTOM_CMD_1(c.number, data, answer) : customCommand(c.number, data, answer);
  if (statusBytes) {
    // The outputs are the status bytes of the answer; its data field is not read.
    if (!ok) return;
    for (std::size_t i = 0; i < outputs.size() && i < 6; ++i) *outputs[i] = std::to_string(F_S(int(i)));
    result = 0;
    return;
  }
  if (c.fields.size() == 0) {
    if (ok) result = 0;
    return;
  }
  if (!ok) {
    if (con.ALWAYS_GET_OUTPUT) getOutput(c, answer, outputs);
    result = -5;
    return;
  }
  result = getOutput(c, answer, outputs);
  if (result >= 0 && anyRules(c, Dir::Out) && con.WITH_OUTPCHECK) result = checkAll(c, Dir::Out, outputs);
}

std::string TKT810_FBH::buildData(const Command& c, std::span<const std::string* const> inputs) const {
  const bool cut = SERIAL_CONNECTION->AUTOCUT_ON;
  std::string data;
  for (std::size_t i = 0; i < c.data.size(); ++i) {
    if (c.data[i] != '{') {
      data += c.data[i];
      continue;
    }
    const std::size_t close = c.data.find('}', i);
    const std::string_view name = c.data.substr(i + 1, close - i - 1);
    const std::size_t slot = kt810::slotOf(c, name, Dir::In);
    std::string_view value = *inputs[slot];
    for (const auto& p : c.params)
      if (cut && p.dir == Dir::In && p.name == name) value = value.substr(0, cutLength(p));
    data += value;
    i = close;
  }
  if (data.size() > kMaxDataField)
    throw std::length_error("a data field of " + std::to_string(data.size()) +
                            " bytes does not fit in one frame (at most " + std::to_string(kMaxDataField) + ")");
  return data;
}

std::int32_t TKT810_FBH::getOutput(const Command& c, const std::string& answer, std::span<std::string* const> outputs) {
  std::int32_t result = -2;
  try {
    const std::u16string text = AnsiStringToWideString(answer, kTextPage);
    platform::StringList separators;
    for (char s : c.separators) separators.Add(std::u16string(1, char16_t(s)));
    platform::StringList fields;
    if (c.codeSeparators.empty()) {
      WS2Strings(text, fields, separators);
    } else if (!text.empty()) {
      const std::size_t end = text.find_first_of(wide(std::string(c.codeSeparators) + std::string(c.separators)));
      fields.Add(text.substr(0, end));
      if (end != std::u16string::npos) WS2Strings(std::u16string_view(text).substr(end + 1), fields, separators);
    }
    for (const kt810::Field& f : c.fields) {
      const bool there = f.index < fields.Count();
      if (f.when >= 0) {
        // Only an answer with the guard field present and not empty carries this field.
        if (f.when >= fields.Count() || fields[f.when].empty()) continue;
        if (!there)
          throw std::out_of_range("field " + std::to_string(f.index) + " is missing from an answer of " +
                                  std::to_string(fields.Count()) + " fields");
      }
      if (!there || fields[f.index].empty()) continue;
      const std::u16string& whole = fields[f.index];
      const std::size_t from = std::size_t(f.from - 1);
      const std::u16string value = f.rest                ? restFrom(text, f.index, c.separators)
                                   : from < whole.size() ? whole.substr(from, std::size_t(f.count))
                                                         : u"";
      if (!value.empty()) *outputs[kt810::slotOf(c, f.output, Dir::Out)] = WideStringToAnsiString(value, kTextPage);
    }
    result = 0;
  } catch (const std::exception& e) {
    logError(c.logs.output, u"TKT810_FBH." + logName(c) + u".GET_OUTPUT: " + messageOf(e));
  }
  return result;
}

}  // namespace varnik::legacy
