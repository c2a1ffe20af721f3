#include "device/script/script_engine.hpp"

#include <algorithm>
#include <exception>

#include "device/description/value_text.hpp"
#include "device/script/script_language.hpp"
#include "platform/format_settings.hpp"
#include "platform/message_loop.hpp"
#include "platform/text.hpp"

namespace varnik::device {

using namespace common::result_codes;
using script::lowerText;
using script::trimLeftText;
using script::trimText;

TScriptEngine::TScriptEngine(platform::Component* owner) : platform::Component(owner) {
  fDelimiters.Add(u"\t");
  fDelimiters.Add(u",");
}

TScriptEngine::~TScriptEngine() {
  set_fiscalDevice(nullptr);
  set_misc(nullptr);
  set_eContainer(nullptr);
}

void TScriptEngine::set_fiscalDevice(TFiscalDevice* value) { platform::setComponentLink(this, fFiscalDevice, value); }
void TScriptEngine::set_misc(common::TFDMisc* value) { platform::setComponentLink(this, fMisc, value); }
void TScriptEngine::set_eContainer(common::TErrContainer* value) {
  platform::setComponentLink(this, fEContainer, value);
}

void TScriptEngine::notification(platform::Component* component, platform::Operation operation) {
  platform::Component::notification(component, operation);
  if (operation != platform::Operation::Remove) return;
  if (component == fFiscalDevice) fFiscalDevice = nullptr;
  if (component == fMisc) fMisc = nullptr;
  if (component == fEContainer) fEContainer = nullptr;
}

bool TScriptEngine::isKeyWord(std::u16string_view targetWord) const {
  const auto& words = script::wordLists().keywords;
  return std::any_of(words.begin(), words.end(),
                     [&](const std::u16string& w) { return platform::sameText(w, targetWord); });
}

// ---- codes ----

void TScriptEngine::setCode(std::int32_t code) {
  if (fEContainer != nullptr) fEContainer->set_LastErrorCode(code);
}

void TScriptEngine::storeCode(std::int32_t code) {
  if (fEContainer != nullptr) fEContainer->store_LastErrorCode(code);
}

std::int32_t TScriptEngine::currentCode() const { return fEContainer != nullptr ? fEContainer->LastErrorCode() : 0; }

bool TScriptEngine::parseFail(std::int32_t code) {
  fParseCode = code;
  return false;
}

// ---- loading, events, the row loop ----

void TScriptEngine::loadScript(std::u16string_view theScrypt) {
  fRows.set_Text(theScrypt);
  fLabels.clear();
  fVars.clear();
  fBlockComment = false;
}

std::u16string TScriptEngine::rowText(int index) const {
  return index >= 0 && index < fRows.Count() ? trimLeftText(fRows[index]) : std::u16string();
}

std::pair<std::int32_t, std::u16string> TScriptEngine::eventRow(std::int32_t index) const {
  if (index < 0 || index >= fRows.Count()) return {fRows.Count() - 1, std::u16string()};
  return {index, rowText(index)};
}

bool TScriptEngine::pumpAndCheckInterrupt() {
  platform::processMessages();
  if (!fInterrupt.load()) return true;
  setCode(kInterrupted);
  fStatus = TEngineStatus::es_Stopped;
  return false;
}

bool TScriptEngine::runLoop(bool checking) {
  bool result = false;
  // The code of the last row that failed while the run went on past it.
  std::optional<std::int32_t> failed;
  while (fCurrentIndex <= fRows.Count() - 1) {
    if (!pumpAndCheckInterrupt()) return false;
    result = checking ? parse_CurrentRow() : execute_CurrentRow();
    if (checking) {
      if (!result) {
        fStatus = TEngineStatus::es_StopOnError;
        if (currentCode() == 0) setCode(kCannotParse);
        return false;
      }
      // What later rows need of earlier ones: their variables and number formats.
      const StatementEntry& entry = statement(fCommand.engine_Command.identificatior);
      if (entry.runsInCheck) (this->*entry.run)();
      ++fCurrentIndex;
    } else if (!result) {
      if (fStopOnError) {
        fStatus = TEngineStatus::es_StopOnError;
        return false;
      }
      // A failure never reads as success, even from a row that left no code of its own.
      failed = currentCode() != 0 ? currentCode() : kGeneral;
      // A row that failed before it ran has not moved the index.
      if (fStatus == TEngineStatus::es_Preparing || fStatus == TEngineStatus::es_Prepared) ++fCurrentIndex;
    }
    if (fInterrupt.load()) {
      setCode(kInterrupted);
      fStatus = TEngineStatus::es_Stopped;
      return false;
    }
  }
  if (failed && !checking) {
    // The run went on past failing rows: it ran to its end, but did not succeed.
    setCode(*failed);
    fStatus = TEngineStatus::es_UnSuccesfullyFinished;
    return false;
  }
  return result;
}

bool TScriptEngine::loadAndRun(std::u16string_view theScrypt, bool checking) {
  fChecking = checking;
  bool result = false;
  try {
    fStatus = TEngineStatus::es_Initialisation;
    loadScript(theScrypt);
    if (fRows.empty()) {
      setCode(kEmptyScript);
    } else {
      fCurrentIndex = 0;
      if (!checking) {
        fStatus = TEngineStatus::es_Preparing;
        if (OnBeforeScryptExecute) OnBeforeScryptExecute(this, fRows.Count(), 0, rowText(0));
      }
      result = runLoop(checking);
    }
  } catch (const std::exception&) {
    setCode(kGeneral);
    result = false;
  }
  fChecking = false;
  return result;
}

bool TScriptEngine::execute_Scrypt(std::u16string_view theScrypt) {
  if (fMisc == nullptr) return false;
  // The script's format statements change this thread's formats for the run only.
  const platform::ScopedFormatSettings formats(platform::formatSettings());
  const bool result = loadAndRun(theScrypt, false);
  const auto [index, row] = eventRow(fCurrentIndex);
  if (OnAfterScryptExecute) OnAfterScryptExecute(this, result, index, row);
  if (result) {
    setCode(0);
    fStatus = TEngineStatus::es_SuccesfullyFinished;
  }
  return result;
}

bool TScriptEngine::check_ScryptForErrors(std::u16string_view theScrypt) {
  if (fEContainer == nullptr) return false;
  if (fMisc == nullptr) {
    setCode(kScriptNoMisc);
    return false;
  }
  const platform::ScopedFormatSettings formats(platform::formatSettings());
  const bool result = loadAndRun(theScrypt, true);
  if (result) {
    setCode(0);
    fStatus = TEngineStatus::es_Prepared;
  }
  return result;
}

bool TScriptEngine::parse_CurrentRow() {
  if (fEContainer == nullptr) return false;
  if (fMisc == nullptr) {
    setCode(kScriptNoMisc);
    return false;
  }
  try {
    fStatus = TEngineStatus::es_Preparing;
    if (fRows.empty()) {
      setCode(kEmptyScript);
      return false;
    }
    if (fCurrentIndex < 0) {
      setCode(kInvalidParameter);
      return false;
    }
    fCommand = TMyCommand{};
    if (fCurrentIndex >= fRows.Count()) {
      setCode(0);
      return true;
    }
    fParseCode = kCannotParse;
    if (!parseStatement(fRows[fCurrentIndex], fBlockComment)) {
      setCode(fParseCode);
      return false;
    }
    storeCode(0);
    fStatus = TEngineStatus::es_Prepared;
    return true;
  } catch (const std::exception&) {
    setCode(kGeneral);
    return false;
  }
}

bool TScriptEngine::execute_CurrentRow() {
  if (fMisc == nullptr) return false;
  try {
    storeCode(kGeneral);
    if (fCurrentIndex < 0) fCurrentIndex = 0;
    if (fRows.empty()) {
      setCode(kEmptyScript);
      return false;
    }
    if (fCurrentIndex >= fRows.Count()) {
      setCode(0);
      return true;
    }
    if (OnBeforeRowExecute) {
      const auto [index, row] = eventRow(fCurrentIndex);
      OnBeforeRowExecute(this, index, row);
    }
    bool ok = parse_CurrentRow();
    if (ok) {
      fStatus = TEngineStatus::es_Running;
      ok = runStatement();
    }
    if (OnAfterRowExecute) {
      const auto [index, row] = eventRow(fCurrentIndex);
      OnAfterRowExecute(this, ok, index, row);
    }
    if (ok) setCode(0);
    return ok;
  } catch (const std::exception&) {
    setCode(kGeneral);
    return false;
  }
}

// ---- one statement ----

bool TScriptEngine::parseStatement(std::u16string_view row, bool& blockComment) {
  fRow = trimLeftText(row);
  const std::u16string lower = lowerText(trimText(row));
  fCommand = TMyCommand{};
  fCommand.general_Type = script::classifyRow(lower, blockComment);
  fCommand.engine_Command.identificatior = script::recogniseStatement(fCommand.general_Type, lower);
  const StatementEntry& entry = statement(fCommand.engine_Command.identificatior);
  if (entry.parse == nullptr) {
    fMisc->show_MyAlert(u"Alert - undefined case!");
    return false;
  }
  return (this->*entry.parse)();
}

bool TScriptEngine::runStatement() {
  const StatementEntry& entry = statement(fCommand.engine_Command.identificatior);
  const bool ok = (this->*entry.run)();
  if (!entry.movesIndex) stepOn(ok);
  return ok;
}

void TScriptEngine::stepOn(bool success) {
  // A failed statement keeps its row when the run is to stop there.
  if (success || !fStopOnError) ++fCurrentIndex;
}

// ---- device commands ----

bool TScriptEngine::execute_CustomCommand(std::uint16_t commandValue, const std::u16string& inputText,
                                          std::u16string& outputText) {
  fLastOutput.clear();
  if (fMisc == nullptr) {
    setCode(kScriptNoMisc);
    return false;
  }
  if (fFiscalDevice == nullptr) {
    setCode(kScriptNoDevice);
    return false;
  }
  storeCode(kGeneral);
  TFPCommand& command = fCommand.printer_Command;
  std::u16string input;
  try {
    input = script::replaceEscapeWords(fTrimLine ? trimText(inputText) : inputText);
  } catch (const std::exception&) {
    // Never the command with its data lost.
    setCode(kCannotParse);
    return false;
  }
  command.commandValue = commandValue;
  command.outputText.clear();
  command.inputText = input;
  std::u16string output;
  bool ok = false;
  try {
    ok = fFiscalDevice->customCommand(commandValue, input, output);
    if (ok && fFiscalDevice->lowLevel().ProtocolType() == TPacketFormat::protocol_Type2 &&
        (commandValue != TFiscalDevice::kInfoCommand || (!input.empty() && input.back() == u'\t'))) {
      // The answer's first field is the device's verdict on the command.
      platform::StringList fields;
      common::TFDMisc::fillAnswerList(output, &fDelimiters, &fields);
      std::int32_t code = kGeneral;
      if (fields.empty()) {
        code = kOutputMissing;
      } else {
        const auto value = parseInt32(fields[0]);
        code = value ? *value : kOutputNotInteger;
      }
      ok = code == 0;
      common::TErrContainer* deviceErrors = fFiscalDevice->errContainer();
      if (deviceErrors != nullptr && deviceErrors->LastErrorCode() != code) deviceErrors->set_LastErrorCode(code);
    }
  } catch (const std::exception&) {
    ok = false;
  }
  outputText = output;
  fLastOutput = output;
  command.outputText = output;
  return ok;
}

bool TScriptEngine::runDeviceCommand(std::uint16_t command, const std::u16string& input) {
  const std::int32_t row = fCurrentIndex;
  std::u16string output;
  const bool ok = execute_CustomCommand(command, input, output);
  common::TErrContainer* deviceErrors = fFiscalDevice != nullptr ? fFiscalDevice->errContainer() : nullptr;
  const std::int32_t deviceCode = deviceErrors != nullptr ? deviceErrors->LastErrorCode() : currentCode();
  // The caller reads the run's code from the engine's container: it carries the device's.
  if (!ok && deviceErrors != nullptr && deviceErrors != fEContainer && fEContainer != nullptr) setCode(deviceCode);
  if (OnScriptRowExecute) OnScriptRowExecute(this, row, deviceCode, fCommand.printer_Command.inputText, output);
  return ok;
}

// ---- messages, questions and pauses ----

void TScriptEngine::showMessage(const std::u16string& text) { fMisc->show_MyInfo(text); }

bool TScriptEngine::askQuestion(const std::u16string& text, bool defaultYes) {
  return defaultYes ? fMisc->show_MyQuestion_Def_Yes(text) : fMisc->show_MyQuestion_Def_No(text);
}

void TScriptEngine::pause(std::uint32_t ms) {
  if (ms <= kSleepStepMs) {
    if (ms > 0) platform::sleepFor(ms);
    return;
  }
  // Whole steps through the utility component's wait (the thread's messages are processed
  // after each); a rest shorter than a step is one sleep.
  while (ms >= kSleepStepMs && !fInterrupt.load()) {
    fMisc->sleep_ForMSec(kSleepStepMs);
    ms -= kSleepStepMs;
  }
  if (ms > 0 && !fInterrupt.load()) {
    platform::sleepFor(ms);
    platform::processMessages();
  }
}

}  // namespace varnik::device
