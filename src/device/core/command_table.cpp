// The command table of the device component's description: builders of commands and of
// their parameter rows (with the ready-made rows of command 255, which reads and writes
// device variables), the look-ups by name and by numbers, and the maintenance of the PCR
// records and the UnifiedPOS property lists. None of these takes the monitor lock or runs
// the guard; they work on the tables in the caller's thread.
#include <exception>
#include <initializer_list>
#include <string>

#include "common/errors/err_container.hpp"
#include "device/core/fiscal_device.hpp"
#include "device/description/value_text.hpp"
#include "platform/text.hpp"

namespace varnik::device {

using namespace common::result_codes;
using platform::intToStr;
using O = TCheckParamOption;

namespace {

constexpr std::int32_t kVariableCommand = 255;

// The rows the command-255 builders and add_ErrorCode add keep the default delimiter (TAB
// after the value, position 1, length 1) and row length 0.
using Row = TParamDescription;
constexpr TParamCase kIn = TParamCase::inputParam;
constexpr TParamCase kOut = TParamCase::outputParam;

Row nameRow(std::u16string name, std::u16string_view variable) {
  return {.list = kIn,
          .name = std::move(name),
          .value = std::u16string(variable),
          .type = TParameterType::ptString,
          .minLength = 1,
          .maxLength = 255,
          .checks = {O::Presence, O::MinLength}};
}

// The index in decimal; a read builder passes an empty text for a negative index.
Row indexRow(std::u16string value) {
  return {.list = kIn,
          .name = u"Index",
          .value = std::move(value),
          .type = TParameterType::ptInteger,
          .lowLimit = u"0",
          .upperLimit = u"2147483647",
          .minLength = 1,
          .maxLength = 11,
          .checks = {O::ParamType, O::UpperLimit, O::LowLimit}};
}

Row readValueRow(std::u16string name) {
  return {.list = kIn, .name = std::move(name), .type = TParameterType::ptString, .maxLength = 11};
}

Row writeValueRow(std::u16string_view value, TParameterType type, std::u16string_view low, std::u16string_view upper,
                  std::uint16_t minLength, std::uint16_t maxLength, TCheckOptions options) {
  return {.list = kIn,
          .name = u"Value",
          .value = std::u16string(value),
          .type = type,
          .lowLimit = std::u16string(low),
          .upperLimit = std::u16string(upper),
          .minLength = minLength,
          .maxLength = maxLength,
          .checks = options};
}

// The device's answer code of command 255: zero or negative.
Row errorCode255Row() {
  return {.list = kOut,
          .name = u"ErrorCode",
          .type = TParameterType::ptInteger,
          .lowLimit = u"-2147483648",
          .upperLimit = u"0",
          .minLength = 1,
          .maxLength = 11,
          .checks = {O::Presence, O::ParamType}};
}

Row errorStatusRow() {
  return {.list = kOut,
          .name = u"ErrorStatus",
          .type = TParameterType::ptString,
          .lowLimit = u"P",
          .upperLimit = u"F",
          .minLength = 1,
          .maxLength = 1,
          .checks = {O::Presence, O::MaxLength, O::MinLength}};
}

// A text value has no limits to check; any other type is checked against its limits.
Row outputValueRow(std::u16string name, TParameterType type, std::u16string_view low, std::u16string_view upper,
                   bool presence) {
  Row r{.list = kOut, .name = std::move(name), .type = type, .maxLength = 65535};
  if (type != TParameterType::ptString) {
    r.checks = {O::ParamType, O::UpperLimit, O::LowLimit};
    r.lowLimit = low;
    r.upperLimit = upper;
  }
  if (presence) r.checks.include(O::Presence);
  return r;
}

// Adds the rows in order; stops at the first that cannot be added.
bool addRows(TFiscalDevice& device, TCommandsItem& cmd, std::initializer_list<Row> rows) {
  for (const Row& r : rows) {
    if (!device.add_DDParam(&cmd, r)) return false;
  }
  return true;
}

std::u16string joined(std::u16string_view a, std::u16string_view b) {
  std::u16string s(a);
  s += u'_';
  s += b;
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Look-ups

void TFiscalDevice::setLookupCode(std::int32_t code) {
  if (fErrContainer != nullptr) fErrContainer->set_LastErrorCode(code);
}

TCommandsItem* TFiscalDevice::findBy(std::u16string_view command_Name, bool name1, bool name2, bool name3) {
  try {
    TCustomCommands& cmds = fdd->cmds();
    for (int i = 0; i < cmds.Count(); ++i) {
      TCommandsItem& c = cmds.Items(i);
      if ((name1 && c.HumanName() == command_Name) || (name2 && c.HumanName2() == command_Name) ||
          (name3 && c.HumanName3() == command_Name))
        return &c;
    }
  } catch (const std::exception&) {
  }
  setLookupCode(kCommandNotFoundByName);
  return nullptr;
}

TCommandsItem* TFiscalDevice::find(std::u16string_view command_Name) { return findBy(command_Name, true, true, true); }
TCommandsItem* TFiscalDevice::findBy_HumanName_1(std::u16string_view command_Name) {
  return findBy(command_Name, true, false, false);
}
TCommandsItem* TFiscalDevice::findBy_HumanName_2(std::u16string_view command_Name) {
  return findBy(command_Name, false, true, false);
}
TCommandsItem* TFiscalDevice::findBy_HumanName_3(std::u16string_view command_Name) {
  return findBy(command_Name, false, false, true);
}

TCommandsItem* TFiscalDevice::find(std::int32_t command_Value, std::uint16_t command_Variant,
                                   std::uint16_t command_Version) {
  try {
    TCustomCommands& cmds = fdd->cmds();
    for (int i = 0; i < cmds.Count(); ++i) {
      TCommandsItem& c = cmds.Items(i);
      if (c.Value() == command_Value && c.Variant() == command_Variant && c.Version() == command_Version) return &c;
    }
  } catch (const std::exception&) {
  }
  setLookupCode(kCommandNotFoundByValues);
  return nullptr;
}

// The look-up sets its own code when nothing matches; the command's execution sets the
// code of the device command. The start code -1 is only stored: it is no error of its own.
bool TFiscalDevice::findAndExecute(std::u16string_view command_Name) {
  if (fErrContainer == nullptr) return false;
  try {
    fErrContainer->store_LastErrorCode(kGeneral);
    TCommandsItem* c = find(command_Name);
    return c != nullptr && c->Execute();
  } catch (...) {
    fErrContainer->set_LastErrorCode(kGeneral);
    return false;
  }
}

bool TFiscalDevice::findAndExecute(std::int32_t command_Value, std::uint16_t command_Variant,
                                   std::uint16_t command_Version) {
  if (fErrContainer == nullptr) return false;
  try {
    fErrContainer->store_LastErrorCode(kGeneral);
    TCommandsItem* c = find(command_Value, command_Variant, command_Version);
    return c != nullptr && c->Execute();
  } catch (...) {
    fErrContainer->set_LastErrorCode(kGeneral);
    return false;
  }
}

// ---------------------------------------------------------------------------------------
// Commands

TCommandsItem& TFiscalDevice::newCommand(std::int32_t value, std::int32_t variant, std::int32_t version) {
  TCommandsItem& c = fdd->cmds().Add();
  // Each number is kept in 16 bits; the setters name the item after the numbers kept.
  c.set_Value(value & 0xFFFF);
  c.set_Variant(static_cast<std::uint16_t>(variant));
  c.set_Version(static_cast<std::uint16_t>(version));
  return c;
}

bool TFiscalDevice::add_DDCommand(std::int32_t tempCmd, std::int32_t tempVariant, std::int32_t tempVersion) {
  return add_DDCommand(tempCmd, tempVariant, tempVersion, std::u16string_view());
}

bool TFiscalDevice::add_DDCommand(std::int32_t tempCmd, std::int32_t tempVariant, std::int32_t tempVersion,
                                  std::u16string_view HumanName_2) {
  try {
    TCommandsItem& c = newCommand(tempCmd, tempVariant, tempVersion);
    // The name shows the numbers as given, before they were cut to 16 bits.
    c.set_HumanName(u"command" + intToStr(tempCmd) + u"Variant" + intToStr(tempVariant) + u"Version" +
                    intToStr(tempVersion));
    c.set_HumanName2(std::u16string(HumanName_2));
    c.set_HumanName3(u"");
    return true;
  } catch (...) {
    return false;
  }
}

bool TFiscalDevice::add_DDCommand(std::int32_t tempCmd, std::int32_t tempVariant, std::int32_t tempVersion,
                                  std::u16string_view group_Name, std::u16string_view HumanName_3,
                                  bool VisibleForExport) {
  try {
    TCommandsItem& c = newCommand(tempCmd, tempVariant, tempVersion);
    const std::u16string grouped = joined(group_Name, HumanName_3);
    c.set_HumanName((tempCmd < 100 ? u"0" : u"") + intToStr(tempCmd) + u"_" + grouped);
    c.set_HumanName2(grouped);
    c.set_HumanName3(HumanName_3.find(u'_') != std::u16string_view::npos ? std::u16string(HumanName_3) : grouped);
    c.set_GroupName(std::u16string(group_Name));
    c.set_VisibleForExport(VisibleForExport);
    return true;
  } catch (...) {
    return false;
  }
}

bool TFiscalDevice::add_DDCommand(std::int32_t tempCmd, std::u16string_view group_Name, std::u16string_view HumanName_3,
                                  bool VisibleForExport) {
  return add_DDCommand(tempCmd, 0, 0, group_Name, HumanName_3, VisibleForExport);
}

// ---------------------------------------------------------------------------------------
// Command 255

TCommandsItem& TFiscalDevice::newReadCommand() {
  fIndex_Read255 = static_cast<std::uint16_t>(fIndex_Read255 + 1);
  return newCommand(kVariableCommand, fIndex_Read255, 0);
}

// add_Write_255 and add_Write_255_ErrCode_ex01 number their item with the read counter, not
// with their own (`ownNumber` false): two writes without a read between carry the same
// numbers. Kept so, since the tables of existing clients are numbered this way.
TCommandsItem& TFiscalDevice::newWriteCommand(bool ownNumber) {
  fIndex_Write255 = static_cast<std::uint16_t>(fIndex_Write255 + 1);
  return newCommand(kVariableCommand, ownNumber ? fIndex_Write255 : fIndex_Read255, 1);
}

namespace {

// One builder of command 255: how it numbers its item, names it and fills its rows. A read
// has the rows name, index and an empty value in, and the outcome and the value out; a write
// has name, index and the value in, and the outcome out.
struct VariableBuilder {
  bool read;
  bool ownNumber;        // a write numbered by its own counter, not by the read counter
  const char16_t* verb;  // grouped names "255_<group>_<verb><name>"; nullptr: "read_<name>"
  bool errorStatus;      // outcome "ErrorStatus" (P or F) instead of the device's code
  bool groupedRowNames;  // "variable_Name", "input_Value", "output_Value"
};

enum class Builder255 { ReadErrCode, ReadErrStatus, ReadErrCode_ex01, Write, WriteErrStatus, WriteErrCode_ex01 };

constexpr VariableBuilder kBuilders255[] = {
    // read  own    verb     status groupedRowNames
    {true, false, nullptr, false, false},   // add_Read_255_ErrCode
    {true, false, nullptr, true, false},    // add_Read_255_ErrStatus
    {true, false, u"Get_", false, true},    // add_Read_255_ErrCode_ex01
    {false, false, nullptr, false, false},  // add_Write_255
    {false, true, nullptr, true, false},    // add_Write_255_ErrStatus
    {false, false, u"Set_", false, false},  // add_Write_255_ErrCode_ex01
};

// What the caller says of the variable's value: a read's output row (type, limits, presence
// check) or a write's input row (all of it).
struct VariableValue {
  TParameterType type;
  std::u16string_view low;
  std::u16string_view upper;
  bool presence = false;
  std::u16string_view value = {};
  std::uint16_t minLength = 0;
  std::uint16_t maxLength = 0;
  TCheckOptions options = {};
};

}  // namespace

// The one builder behind the six: appends the item (a write with a negative index adds
// nothing), names it and adds its rows, stopping at the first row that cannot be added.
class VariableCommandBuilder {
 public:
  static bool add(TFiscalDevice& d, Builder255 which, std::u16string_view group, bool visible,
                  std::u16string_view variable, std::int32_t index, const VariableValue& v) {
    const VariableBuilder& b = kBuilders255[static_cast<int>(which)];
    if (!b.read && index < 0) return false;
    try {
      TCommandsItem& c = b.read ? d.newReadCommand() : d.newWriteCommand(b.ownNumber);
      if (b.verb != nullptr) {
        const std::u16string third = b.verb + std::u16string(variable);
        c.set_HumanName(u"255_" + joined(group, third));
        c.set_HumanName2(joined(group, third));
        c.set_HumanName3(third);
        c.set_GroupName(std::u16string(group));
        c.set_VisibleForExport(visible);
      } else {
        c.set_HumanName2((b.read ? u"read_" : u"write_") + std::u16string(variable));
      }
      const Row outcome = b.errorStatus ? errorStatusRow() : errorCode255Row();
      const Row name = nameRow(b.groupedRowNames ? u"variable_Name" : u"Name", variable);
      // A read given a negative index still adds its rows, with an empty index.
      const Row number = indexRow(index < 0 ? u"" : intToStr(index));
      if (!b.read)
        return addRows(d, c,
                       {name, number,
                        writeValueRow(v.value, v.type, v.low, v.upper, v.minLength, v.maxLength, v.options), outcome});
      return addRows(
          d, c,
          {name, number, readValueRow(b.groupedRowNames ? u"input_Value" : u"Value"), outcome,
           outputValueRow(b.groupedRowNames ? u"output_Value" : u"VarValue", v.type, v.low, v.upper, v.presence)});
    } catch (...) {
      return false;
    }
  }
};

bool TFiscalDevice::add_Read_255_ErrCode(std::u16string_view variable_Name, std::int32_t index,
                                         TParameterType output_Type, std::u16string_view output_LowLimit,
                                         std::u16string_view output_UpperLimit, bool check_OutputForPresence) {
  return VariableCommandBuilder::add(*this, Builder255::ReadErrCode, {}, false, variable_Name, index,
                                     {output_Type, output_LowLimit, output_UpperLimit, check_OutputForPresence});
}

bool TFiscalDevice::add_Read_255_ErrStatus(std::u16string_view variable_Name, std::int32_t index,
                                           TParameterType output_Type, std::u16string_view output_LowLimit,
                                           std::u16string_view output_UpperLimit, bool check_OutputForPresence) {
  return VariableCommandBuilder::add(*this, Builder255::ReadErrStatus, {}, false, variable_Name, index,
                                     {output_Type, output_LowLimit, output_UpperLimit, check_OutputForPresence});
}

// The grouped read has no presence argument: its value is not checked for presence.
bool TFiscalDevice::add_Read_255_ErrCode_ex01(bool VisibleForExport, std::u16string_view group_Name,
                                              std::u16string_view variable_Name, std::int32_t index,
                                              TParameterType output_Type, std::u16string_view output_LowLimit,
                                              std::u16string_view output_UpperLimit) {
  return VariableCommandBuilder::add(*this, Builder255::ReadErrCode_ex01, group_Name, VisibleForExport, variable_Name,
                                     index, {output_Type, output_LowLimit, output_UpperLimit, false});
}

bool TFiscalDevice::add_Write_255(std::u16string_view variable_Name, std::int32_t variable_Index,
                                  std::u16string_view variable_Value, TParameterType variable_Type,
                                  std::u16string_view low_LimitValue, std::u16string_view upp_LimitValue,
                                  std::uint16_t min_StringLength, std::uint16_t max_StringLength,
                                  TCheckOptions check_ValueFor) {
  return VariableCommandBuilder::add(*this, Builder255::Write, {}, false, variable_Name, variable_Index,
                                     {variable_Type, low_LimitValue, upp_LimitValue, false, variable_Value,
                                      min_StringLength, max_StringLength, check_ValueFor});
}

bool TFiscalDevice::add_Write_255_ErrStatus(std::u16string_view variable_Name, std::int32_t variable_Index,
                                            std::u16string_view variable_Value, TParameterType variable_Type,
                                            std::u16string_view low_LimitValue, std::u16string_view upp_LimitValue,
                                            std::uint16_t min_StringLength, std::uint16_t max_StringLength,
                                            TCheckOptions check_ValueFor) {
  return VariableCommandBuilder::add(*this, Builder255::WriteErrStatus, {}, false, variable_Name, variable_Index,
                                     {variable_Type, low_LimitValue, upp_LimitValue, false, variable_Value,
                                      min_StringLength, max_StringLength, check_ValueFor});
}

bool TFiscalDevice::add_Write_255_ErrCode_ex01(bool VisibleForExport, std::u16string_view group_Name,
                                               std::u16string_view variable_Name, std::int32_t variable_Index,
                                               std::u16string_view variable_Value, TParameterType variable_Type,
                                               std::u16string_view low_LimitValue, std::u16string_view upp_LimitValue,
                                               std::uint16_t min_StringLength, std::uint16_t max_StringLength,
                                               TCheckOptions check_ValueFor) {
  return VariableCommandBuilder::add(*this, Builder255::WriteErrCode_ex01, group_Name, VisibleForExport, variable_Name,
                                     variable_Index,
                                     {variable_Type, low_LimitValue, upp_LimitValue, false, variable_Value,
                                      min_StringLength, max_StringLength, check_ValueFor});
}

// ---------------------------------------------------------------------------------------
// Rows

bool TFiscalDevice::add_DDParam(TCommandsItem* targetCommand, const TParamDescription& r) {
  if (targetCommand == nullptr) return false;
  try {
    const bool input = r.list == TParamCase::inputParam;
    TIOItem& row = (input ? targetCommand->iParams() : targetCommand->oParams()).Add();
    if (r.list == TParamCase::pedalOutput_FirstSymbol)
      row.Properties().set_PedalData(TPedalOutputCase::pedalDataAsFirstSymbol);
    else if (r.list == TParamCase::pedalOutput_RestData)
      row.Properties().set_PedalData(TPedalOutputCase::pedalDataAsRestData);
    row.set_Name(r.name);
    row.set_Value(r.value);
    row.set_Length(r.valueLength);
    TParamAttribute& p = row.Properties();
    p.set_ValueType(r.type);
    p.set_CheckOptions(r.checks);
    p.set_UpperLimitValue(r.upperLimit);
    p.set_LowLimitValue(r.lowLimit);
    p.set_MaxLengthValue(r.maxLength);
    p.set_MinLengthValue(r.minLength);
    TDelimiterAttribute& d = row.Delimiter();
    d.set_RelativePosition(r.delimiter.relativePosition);
    d.set_Value(r.delimiter.value);
    d.set_DelimiterType(r.delimiter.type);
    d.set_Position(r.delimiter.position);
    d.set_Length(r.delimiter.length);
    return true;
  } catch (...) {
    return false;
  }
}

bool TFiscalDevice::add_EnumValue(TCommandsItem* targetCommand, TParamCase parameter_Type,
                                  std::u16string_view parameterName, std::u16string_view enumValue) {
  if (targetCommand == nullptr) return false;
  if (parameter_Type != TParamCase::inputParam && parameter_Type != TParamCase::outputParam) return false;
  try {
    TIOParameters& list =
        parameter_Type == TParamCase::inputParam ? targetCommand->iParams() : targetCommand->oParams();
    if (list.empty()) return false;
    TIOItem& last = list.Items(list.Count() - 1);
    if (last.Name() != parameterName) return false;
    last.Properties().EnumeratedValues().Add().set_Value(std::u16string(enumValue));
    return true;
  } catch (...) {
    return false;
  }
}

bool TFiscalDevice::add_ErrorCode(TCommandsItem* myCmd) {
  if (myCmd == nullptr) return false;
  return add_DDParam(myCmd, {.list = kOut,
                             .name = u"ErrorCode",
                             .type = TParameterType::ptInteger,
                             .lowLimit = u"-2147483648",
                             .upperLimit = u"2147483647",
                             .minLength = 1,
                             .maxLength = 11,
                             .checks = {O::Presence, O::ParamType, O::UpperLimit, O::LowLimit}});
}

bool TFiscalDevice::add_AdditionalDelimiter(TCommandsItem* myCmd, std::u16string_view Value) {
  if (myCmd == nullptr) return false;
  try {
    myCmd->AdditionalDelimiters().Add().set_Value(std::u16string(Value));
    return true;
  } catch (...) {
    return false;
  }
}

bool TFiscalDevice::add_DefaultDelimiters() {
  try {
    const std::u16string_view d = hostPacketFormat() == TPacketFormat::protocol_Type1 ? u"," : u"\t";
    if (!delimitersList.contains(d)) delimitersList.Add(d);
    return true;
  } catch (...) {
    return false;
  }
}

// ---------------------------------------------------------------------------------------
// Table maintenance

void TFiscalDevice::clear_DDCommands() {
  TCustomCommands& cmds = fdd->cmds();
  for (int i = 0; i < cmds.Count(); ++i) {
    TCommandsItem& c = cmds.Items(i);
    for (int k = 0; k < c.iParams().Count(); ++k) c.iParams().Items(k).Properties().EnumeratedValues().Clear();
    for (int k = 0; k < c.oParams().Count(); ++k) c.oParams().Items(k).Properties().EnumeratedValues().Clear();
    c.iParams().Clear();
    c.oParams().Clear();
  }
  cmds.Clear();
  fIndex_Read255 = 0;
  fIndex_Write255 = 0;
}

void TFiscalDevice::clear_PCRs() { fdd->pcrs().Clear(); }

bool TFiscalDevice::add_PCR(std::u16string_view t_UnicCode, std::u16string_view t_Name, TOstrel_ItIsType t_ItIs,
                            TMayUseAfter t_MayUseAfter, TRWType t_ReadWriteType, TPacValueType t_ValueType,
                            std::u16string_view t_Value, std::int32_t t_SourceIndex_1, std::int32_t t_SourceIndex_2,
                            std::u16string_view t_Version) {
  try {
    // The record stays in the list even when its values cannot be set.
    return fdd->pcrs().Add().set_PCRValues(t_UnicCode, t_Name, t_ItIs, t_MayUseAfter, t_ReadWriteType, t_ValueType,
                                           t_Value, t_SourceIndex_1, t_SourceIndex_2, t_Version);
  } catch (...) {
    return false;
  }
}

void TFiscalDevice::oposProperties_Clear() {
  TProps& p = fOPOS->Props();
  p.iValues().Clear();
  p.bValues().Clear();
  p.sValues().Clear();
}

bool TFiscalDevice::opos_AddProperties(std::int32_t tDCode, std::u16string_view tName, std::u16string_view tValue,
                                       std::u16string_view tVersion, TMayUseAfter tUseAfter, TRWType tMutability) {
  try {
    TProps& p = fOPOS->Props();
    // The item stays in its list even when its settings cannot be set.
    auto add = [&](auto& item, auto value) {
      return item.set_Item(tDCode, tName, tVersion, tUseAfter, tMutability) && item.set_ItemValue(value);
    };
    if (const std::optional<std::int32_t> i = parseInt32(tValue)) return add(p.iValues().Add(), *i);
    const bool isTrue = platform::sameTextAscii(tValue, u"True");
    if (isTrue || platform::sameTextAscii(tValue, u"False")) return add(p.bValues().Add(), isTrue);
    return add(p.sValues().Add(), tValue);
  } catch (...) {
    return false;
  }
}

}  // namespace varnik::device
