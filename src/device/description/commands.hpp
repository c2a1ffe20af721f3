// The command table: each item describes one device command (number, variant and version,
// readable names, typed input and output parameters and how the answer is split). An item
// turns its input values into the data field of the request (Prepare), runs the command
// through the device component that owns the table (Execute) and splits the answer into
// its output values, checking inputs and outputs against their descriptions. Outcomes are
// reported through the device component's error container.
#pragma once

#include <cstdint>
#include <string>

#include "device/description/params.hpp"
#include "platform/collection.hpp"

namespace varnik::platform {
class Component;
}

namespace varnik::device {

class IDeviceCommandHost;

enum class TParsingCaseType {
  pct_WithoutParsing = 0,
  pct_StandartDelimiters = 1,
  pct_TAVRUN_02 = 2,
  pct_TAVRUN_03 = 3
};

class TCommandsItem : public platform::CollectionItem {
 public:
  explicit TCommandsItem(platform::CollectionBase* collection);

  // Command number; sent as its low 16 bits. The setters of Value, Variant and Version
  // rewrite HumanName as "command<Value>Variant<Variant>Version<Version>".
  std::int32_t Value() const { return value_; }
  void set_Value(std::int32_t v);
  std::uint16_t Variant() const { return variant_; }
  void set_Variant(std::uint16_t v);
  std::uint16_t Version() const { return version_; }
  void set_Version(std::uint16_t v);
  const std::u16string& HumanName() const { return humanName_; }
  void set_HumanName(std::u16string v) { humanName_ = std::move(v); }
  const std::u16string& HumanName2() const { return humanName2_; }
  void set_HumanName2(std::u16string v) { humanName2_ = std::move(v); }
  const std::u16string& HumanName3() const { return humanName3_; }
  void set_HumanName3(std::u16string v) { humanName3_ = std::move(v); }
  const std::u16string& GroupName() const { return groupName_; }
  void set_GroupName(std::u16string v) { groupName_ = std::move(v); }
  int iParamsCount() const { return iParams_.Count(); }
  int oParamsCount() const { return oParams_.Count(); }
  TIOParameters& iParams() { return iParams_; }
  const TIOParameters& iParams() const { return iParams_; }
  void set_iParams(const TIOParameters& v) { iParams_.Assign(v); }
  TIOParameters& oParams() { return oParams_; }
  const TIOParameters& oParams() const { return oParams_; }
  void set_oParams(const TIOParameters& v) { oParams_.Assign(v); }
  // Kept and copied; Prepare and Execute do not use them.
  TAdditionalDelimiters& AdditionalDelimiters() { return additionalDelimiters_; }
  const TAdditionalDelimiters& AdditionalDelimiters() const { return additionalDelimiters_; }
  void set_AdditionalDelimiters(const TAdditionalDelimiters& v) { additionalDelimiters_.Assign(v); }
  bool VisibleForExport() const { return visibleForExport_; }
  void set_VisibleForExport(bool v) { visibleForExport_ = v; }
  // Run the input check in Prepare.
  bool CheckInput() const { return checkInput_; }
  void set_CheckInput(bool v) { checkInput_ = v; }
  // Run the output check after a split by standard delimiters.
  bool CheckOutput() const { return checkOutput_; }
  void set_CheckOutput(bool v) { checkOutput_ = v; }
  TParsingCaseType ParsingCase() const { return parsingCase_; }
  void set_ParsingCase(TParsingCaseType v) { parsingCase_ = v; }

  // True only after a successful Prepare; every Execute resets it.
  bool Prepared() const { return prepared_; }
  // The data field built by Prepare and the answer text of the last Execute.
  const std::u16string& inputText() const { return inputText_; }
  const std::u16string& outputText() const { return outputText_; }

  // Checks the input values (when CheckInput is set) and builds the data field.
  bool Prepare();
  // Prepares when needed, runs the command and splits the answer into the output values.
  bool Execute();

  // Numbers through their setters, then the names, flags and parsing case, then copies of
  // the parameter and delimiter lists. The prepared state and the texts are not copied.
  void Assign(const TCommandsItem& source);
  // HumanName; a blank one becomes "CommandsItem<index>" for good.
  std::u16string DisplayName() override { return nameOrIndexed(humanName_, u"CommandsItem"); }

 private:
  IDeviceCommandHost* host() const;
  void setNumbersName();
  bool runInputCheck(IDeviceCommandHost& host);
  bool buildInputText();
  bool runOutputCheck(IDeviceCommandHost& host);
  bool splitAnswer(IDeviceCommandHost& host);
  void splitByFields(IDeviceCommandHost& host);
  void splitPacked(IDeviceCommandHost& host);
  void splitByDelimiters(IDeviceCommandHost& host);

  std::int32_t value_ = 0;
  std::uint16_t variant_ = 0;
  std::uint16_t version_ = 0;
  std::u16string humanName_;
  std::u16string humanName2_;
  std::u16string humanName3_;
  std::u16string groupName_;
  TIOParameters iParams_;
  TIOParameters oParams_;
  TAdditionalDelimiters additionalDelimiters_;
  bool visibleForExport_ = true;
  bool checkInput_ = true;
  bool checkOutput_ = false;
  TParsingCaseType parsingCase_ = TParsingCaseType::pct_StandartDelimiters;

  bool prepared_ = false;
  std::u16string inputText_;
  std::u16string outputText_;
};

class TCustomCommands : public platform::Collection<TCommandsItem> {
 public:
  // The owner must be the device component for the items to run.
  explicit TCustomCommands(platform::Component* owner = nullptr) : Collection(owner) {}
};

}  // namespace varnik::device
