// The types of the script language: what kind of row a row is, which statement it holds,
// the variable types, the parsed current row and the label records of loops and jumps.
#pragma once

#include <cstdint>
#include <string>

namespace varnik::device {

// The general kind of a row, fixed by its first character (and a keyword in it).
enum class TGeneralRowTypes {
  grt_Nothing,
  grt_Comments,
  grt_DirectFiscalCommand,
  grt_PredefinedCommand,
  grt_OperationWithVar,
  grt_PredefinedToVar,
  grt_EngineCommand,
};

// The statement of a row.
enum class TIdentType {
  it_Nothing,
  it_Comments,
  it_FPCommand,
  it_FPCommandWitVar,
  it_FPCommandWitVar2,
  it_Set_DateTime_PC,
  it_Set_DateTime_Custom,
  it_Set_DateTime_FromVar,
  it_Get_DateTime,
  it_Get_DateTime_ToVar,
  it_Get_OutputToVar,
  it_Get_FieldByNumToVar,
  it_Var_Create,
  it_Var_Modification,
  it_Var_ShowValue,
  it_Var_IncValue,
  it_Var_DecValue,
  it_Var_LessThan,
  it_Var_LessOrEqualThan,
  it_Var_EqualTo,
  it_Var_MoreOrEqualThan,
  it_Var_MoreThan,
  it_Var_DifferentThan,
  it_Var_IncDate,
  it_Var_DecDate,
  it_Var_ConcatVars,
  it_Var_ConcatVarAndValue,
  it_Var_Padding,
  it_Var_PaddingWith,
  it_Var_FromVar,
  it_Var_Print,
  it_Undefined_Label,
  it_Label_ForEndOfCycle,
  it_Label_ForGotoJump,
  it_Set_DateSeparator,
  it_Set_TimeSeparator,
  it_Set_DecimalSeparator,
  it_Set_ShortDateFormat,
  it_Set_ShortTimeFormat,
  it_Set_LongTimeFormat,
  it_Set_LongDateFormat,
  it_WhileCycleStart,
  it_GotoCycleEnd,
  it_Sleep,
  it_Message,
  it_ExitQYes,
  it_ExitQNo,
  it_BreakCycle,
  it_IfQuestion_Yes,
  it_IfQuestion_No,
  it_StopAfterError,
};
inline constexpr int kIdentTypeCount = static_cast<int>(TIdentType::it_StopAfterError) + 1;

enum class TValueTypes { vt_Byte, vt_Word, vt_Int, vt_Real, vt_String, vt_DateTime, vt_Boolean };

// The form of a condition, chosen by the rows that follow it.
enum class TIfCases { ite_IfOnly, ite_IfThen, ite_Else, ite_IfThenElse };
enum class TAskResult { ar_Unknown, ar_Yes, ar_No };

enum class TEngineStatus {
  es_Initialisation,
  es_Preparing,
  es_Prepared,
  es_Running,
  es_Stopped,
  es_SuccesfullyFinished,
  // The run went on past failing rows to its end (stopOnError off); the code is the last
  // failing row's. Callers read it as they read es_StopOnError.
  es_UnSuccesfullyFinished,
  es_StopOnError,  // the run stopped at a failing row
};

// One device command of a row.
struct TFPCommand {
  std::uint16_t commandValue = 0;
  std::u16string inputText;
  std::u16string outputText;
};

// Where a variable stands in the store: the rows of its name and of its value.
struct TVar_Identification {
  std::u16string Name;
  std::int32_t IndexForName = -1;
  std::int32_t IndexForValue = -1;
};

// A variable's type and value as read, and the operands of the statement on it.
struct TVar_Values {
  TValueTypes ValueType = TValueTypes::vt_String;
  std::u16string CurrentValue;
  std::u16string Value_1;
  std::u16string Value_2;
};

struct TMyVar {
  TVar_Identification ident;
  TVar_Values value;
};

struct TEngineCommand {
  TIdentType identificatior = TIdentType::it_Nothing;
};

// The parsed current row.
struct TMyCommand {
  TGeneralRowTypes general_Type = TGeneralRowTypes::grt_Nothing;
  TEngineCommand engine_Command;
  TFPCommand printer_Command;
  TMyVar var_Container;
};

// The record of a label: a counted loop ("whileFlag") or a jump target ("gotoFlag").
struct TLabelSupportWhileCycle {
  std::u16string labelName;
  std::u16string labelType;
  std::int32_t begin_LineIndex = 0;
  std::int32_t var_ValueFrom = 0;  // passes made so far
  std::int32_t var_ValueTo = 0;    // pass count (0 for a jump target)
};

}  // namespace varnik::device
