// The script engine: runs a script of device commands and engine statements row by row on
// the caller's thread against the device component, keeps the variables and labels of the
// run, reports progress through events and sets result codes in the error container.
//
// A row is classified by its first character, its statement recognised from the keyword
// tables of script_language.cpp, parsed into the current command (a loop end or a jump
// moves currentIndex while it is parsed) and then run, which steps currentIndex on. Before
// each row the thread's pending messages are processed and interruptExecution is looked
// at, so a cancel set from another thread stops the run at the next row.
//
// The format statements of a script change the number and date formats of the thread that
// runs it; they are restored when the run (or the check) ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/errors/err_container.hpp"
#include "common/frame/frame_codec.hpp"
#include "common/errors/result_codes.hpp"
#include "common/utility/fd_misc.hpp"
#include "device/core/fiscal_device.hpp"
#include "device/script/script_types.hpp"
#include "device/script/script_values.hpp"
#include "platform/component.hpp"
#include "platform/string_list.hpp"

namespace varnik::device {

class TScriptEngine;

using TBeforeStartEvent = std::function<void(TScriptEngine* Sender, std::int32_t maxScriptLineCount,
                                             std::int32_t currentIndex, const std::u16string& scriptMessage)>;
using TAfterScryptExecuteEvent = std::function<void(TScriptEngine* Sender, bool success, std::int32_t currentIndex,
                                                    const std::u16string& scriptMessage)>;
using TBeforeRowExecuteEvent =
    std::function<void(TScriptEngine* Sender, std::int32_t currentIndex, const std::u16string& scriptMessage)>;
using TAfterRowExecuteEvent = TAfterScryptExecuteEvent;
// After each device command of a row: the row, the device's last code, the data sent and
// the answer.
using TScriptRowExecute = std::function<void(TScriptEngine* Sender, std::int32_t row_Index, std::int32_t error_Code,
                                             const std::u16string& input_Value, const std::u16string& output_Value)>;
// print:var: the row and "<name> := <value>".
using TPrintValueEvent = TBeforeRowExecuteEvent;

class TScriptEngine : public platform::Component {
 public:
  static constexpr std::int64_t kMaxCommand = frame::kMaxCommandNumber;
  // A padding longer than this is refused.
  static constexpr std::int64_t kMaxPadLength = 65535;
  // A counted loop of more passes is refused, as a padding is: the run would otherwise hold
  // the object (and the device) for as long as the count says.
  static constexpr std::int32_t kMaxLoopPasses = 65535;
  // A pause longer than this many milliseconds (either sign) is refused in the same way.
  static constexpr std::int64_t kMaxSleepMs = 3'600'000;
  // Longer pauses are taken in steps of this many milliseconds, with the thread's messages
  // processed and the interrupt looked at after each.
  static constexpr std::uint32_t kSleepStepMs = 100;
  static constexpr std::uint16_t kSetClockCommand = 61;
  static constexpr std::uint16_t kGetClockCommand = 62;

  explicit TScriptEngine(platform::Component* owner = nullptr);
  ~TScriptEngine() override;

  // ---- links (cleared when the linked component goes) ----
  TFiscalDevice* fiscalDevice() const { return fFiscalDevice; }
  void set_fiscalDevice(TFiscalDevice* value);
  common::TFDMisc* misc() const { return fMisc; }
  void set_misc(common::TFDMisc* value);
  common::TErrContainer* eContainer() const { return fEContainer; }
  void set_eContainer(common::TErrContainer* value);

  // ---- published state ----
  std::int32_t currentIndex() const { return fCurrentIndex; }
  void set_currentIndex(std::int32_t value) { fCurrentIndex = value; }
  bool stopOnError() const { return fStopOnError; }
  void set_stopOnError(bool value) { fStopOnError = value; }
  // May be set from any thread: a running script stops before its next row (-33010). The
  // engine never clears it; the caller does before a run.
  bool interruptExecution() const { return fInterrupt.load(); }
  void set_interruptExecution(bool value) { fInterrupt.store(value); }
  TEngineStatus engineStatus() const { return fStatus; }
  const std::u16string& last_Output() const { return fLastOutput; }
  bool trimLine_BeforeExecution() const { return fTrimLine; }
  void set_trimLine_BeforeExecution(bool value) { fTrimLine = value; }

  TBeforeStartEvent OnBeforeScryptExecute;
  TAfterScryptExecuteEvent OnAfterScryptExecute;
  TBeforeRowExecuteEvent OnBeforeRowExecute;
  TAfterRowExecuteEvent OnAfterRowExecute;
  TPrintValueEvent OnPrintValue;
  TScriptRowExecute OnScriptRowExecute;

  // ---- operations ----
  // Runs a whole script. True only when no row failed; with stopOnError off a failing row
  // does not stop the run, which then ends es_UnSuccesfullyFinished with the code of the
  // last row that failed.
  bool execute_Scrypt(std::u16string_view theScrypt);
  // Loads the script and parses every row once without running it (declarations and
  // format statements do take effect, for the rows after them); loop ends and jumps do
  // not move the row. Questions of "if_question:" rows are asked.
  bool check_ScryptForErrors(std::u16string_view theScrypt);
  // Parses the row at currentIndex into the current command.
  bool parse_CurrentRow();
  // Parses and runs the row at currentIndex and moves the index on.
  bool execute_CurrentRow();
  // Sends one device command (its data trimmed when trimLine_BeforeExecution is set, then
  // its escape words replaced) and checks the answer's error-code field.
  bool execute_CustomCommand(std::uint16_t commandValue, const std::u16string& inputText, std::u16string& outputText);
  bool isKeyWord(std::u16string_view targetWord) const;

  // The parsed current row.
  const TMyCommand& currentCommand() const { return fCommand; }
  const platform::StringList& scriptRows() const { return fRows; }

 protected:
  void notification(platform::Component* component, platform::Operation operation) override;

 private:
  // One row of the statement table: how a statement is parsed and run.
  struct StatementEntry {
    TIdentType ident;
    bool (TScriptEngine::*parse)();
    bool (TScriptEngine::*run)();
    bool movesIndex = false;   // the runner sets currentIndex itself
    bool runsInCheck = false;  // a check runs it too (declarations and formats)
  };
  static const StatementEntry& statement(TIdentType ident);

  // A failed parse sets this code (-33008 unless a statement names another).
  bool parseFail(std::int32_t code = common::result_codes::kCannotParse);
  void setCode(std::int32_t code);
  void storeCode(std::int32_t code);
  std::int32_t currentCode() const;
  void loadScript(std::u16string_view theScrypt);
  // The row an event reports: the last row and an empty text when `index` is outside.
  std::pair<std::int32_t, std::u16string> eventRow(std::int32_t index) const;
  bool pumpAndCheckInterrupt();
  bool runLoop(bool checking);
  bool loadAndRun(std::u16string_view theScrypt, bool checking);

  // Parsing a statement text (a whole row, or the branch of a condition) into fCommand.
  bool parseStatement(std::u16string_view row, bool& blockComment);
  // Running the parsed statement; steps currentIndex on by one unless the statement moves
  // it itself (a break, an exit question).
  bool runStatement();
  bool runDeviceCommand(std::uint16_t command, const std::u16string& input);
  void stepOn(bool success);

  // ---- parsers (script_statements.cpp) ----
  bool parseNothing();
  bool parseDirect();
  bool parseDirectWithVar();
  bool parseDirectWithVar2();
  bool parseClockFromPc();
  bool parseClockCustom();
  bool parseClockFromVar();
  bool parseClockGet();
  bool parseClockToVar();
  bool parseOutputToVar();
  bool parseFieldToVar();
  bool parseVarCreate();
  bool parseVarAssign();
  bool parseVarShow();
  bool parseCondition();
  bool parseVarDate();
  bool parseConcatVars();
  bool parseConcatValue();
  bool parsePadding();
  bool parsePaddingWith();
  bool parseFromVar();
  bool parseLabel();
  bool parseFormat();
  bool parseLoopStart();
  bool parseGoto();
  bool parseSleep();
  bool parseMessage();
  bool parseExitQuestion();
  bool parseBreak();
  bool parseIfQuestion();
  bool parseStopAfterError();

  // ---- runners (script_statements.cpp) ----
  bool runStep();
  bool runDirect();
  bool runClockSet();
  bool runClockGet();
  bool runClockToVar();
  bool runOutputToVar();
  bool runFieldToVar();
  bool runVarCreate();
  bool runVarAssign();
  bool runVarShow();
  bool runVarInc();
  bool runVarDate();
  bool runConcatVars();
  bool runConcatValue();
  bool runWriteValue1();
  bool runFromVar();
  bool runVarPrint();
  bool runFormat();
  bool runSleep();
  bool runMessage();
  bool runExitQuestion();
  bool runBreak();
  bool runStopAfterError();

  // ---- helpers of the statements ----
  // A declared variable of that name (trimmed, compared without regard to case) with its
  // value row read into `into`.
  bool findVar(std::u16string_view name, TMyVar& into) const;
  // Checks the value against the variable's type and writes it (numbers, dates and
  // booleans trimmed); false when it does not fit.
  bool writeChecked(const TMyVar& var, std::u16string_view value);
  bool readCommandNumber(std::u16string_view text);
  // Value_1 := the variable's value padded to `length` (at most kMaxPadLength) with whole
  // copies of `pad` on the side `side` names.
  bool padValue(TMyVar& var, std::u16string_view side, std::u16string_view length, std::u16string_view pad);
  // The form of a condition at the current row, from the rows after it.
  TIfCases conditionForm() const;
  // Parses the branch statement chosen by a condition into the current command; nothing
  // to run when `branch` is empty.
  bool parseBranch(const std::u16string& branch);
  std::u16string rowText(int index) const;
  void pause(std::uint32_t ms);
  void showMessage(const std::u16string& text);
  bool askQuestion(const std::u16string& text, bool defaultYes);

  TFiscalDevice* fFiscalDevice = nullptr;
  common::TFDMisc* fMisc = nullptr;
  common::TErrContainer* fEContainer = nullptr;

  std::int32_t fCurrentIndex = -1;
  bool fStopOnError = true;
  std::atomic<bool> fInterrupt{false};
  TEngineStatus fStatus = TEngineStatus::es_Initialisation;
  std::u16string fLastOutput;
  bool fTrimLine = true;

  platform::StringList fRows;
  script::VariableStore fVars;
  script::LabelRegistry fLabels;
  platform::StringList fDelimiters;
  platform::StringList fTempList;  // the variables a "concat:vars:" row joins
  TMyCommand fCommand;
  TMyVar fTmpVar;  // the second variable of a statement
  TIfCases fIfCase = TIfCases::ite_IfOnly;
  TAskResult fAskResult = TAskResult::ar_Unknown;
  bool fBlockComment = false;
  bool fChecking = false;  // a check: loop ends and jumps leave the row where it is
  std::int32_t fParseCode = common::result_codes::kCannotParse;
  // The statement of the row being parsed, as written, left-trimmed.
  std::u16string fRow;
  // The value a format statement sets; the field a "get:fieldby:" row takes.
  std::u16string fFormatValue;
  std::int64_t fFieldNumber = 0;
  // Set while a condition's branch statement is parsed: the branch stands for its row.
  bool fInBranch = false;
};

}  // namespace varnik::device
