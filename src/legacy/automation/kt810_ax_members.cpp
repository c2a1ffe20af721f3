// KT810_AX: the properties, the tax-rate table, the status-bit members and the command members.
// None of the properties talks to the device; the command members each run one row of the
// driver's command table.
#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/automation/kt810_ax.hpp"
#include "legacy/automation/last_error.hpp"
#include "legacy/drivers/helpers.hpp"
#include "legacy/drivers/kt810/number_text.hpp"
#include "platform/code_page.hpp"
#include "platform/folders.hpp"
#include "platform/format_settings.hpp"

namespace varnik::legacy::automation {

namespace pa = platform::automation;

namespace {

constexpr char16_t kNoDriver[] = u"The base object was killed.";
constexpr char16_t kInternalError[] = u"Internal error!";
constexpr std::u16string_view kLetters = u"AEJKM";
// The outputs of the command-83 rows that refill the tax-rate table, in TaxAnswer's order.
constexpr std::string_view kTaxOutputs[] = {"outputDecimals", "outputTaxFlags", "outputTaxA", "outputTaxE",
                                            "outputTaxJ",     "outputTaxK",     "outputTaxM"};

// A rate as currency: the device writes "." as its decimal separator; the process's own
// separator is taken as well. A text that is no number gives 0.
std::int64_t currencyOf(std::u16string_view text) {
  const char16_t separator = platform::defaultFormatSettings().DecimalSeparator;
  std::string ascii;
  for (char16_t c : text) {
    if (c == separator) c = u'.';
    if (c > 0x7F) return 0;
    ascii.push_back(static_cast<char>(c));
  }
  return parseCurrency(ascii).value_or(0);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Error state and connection settings

std::int32_t TKT810_AX::LastErrorCode() { return FKT810 ? FKT810->LastErrorCode() : 0; }
std::u16string TKT810_AX::LastErrorMessage() { return lastError().message; }
std::int32_t TKT810_AX::codePage() { return FKT810 ? FKT810->SERIAL_CONNECTION->codePage : kDevicePage; }
std::int32_t TKT810_AX::repeatCount() { return FKT810 ? FKT810->SERIAL_CONNECTION->REPEAT_COUNT() : 0; }

std::int32_t TKT810_AX::keptRepeatCount(std::int32_t value) {
  return std::clamp(value, kMinRepeatCount, kMaxRepeatCount);
}

void TKT810_AX::put_repeatCount(std::int32_t Value) {
  if (FKT810) FKT810->SERIAL_CONNECTION->set_REPEAT_COUNT(keptRepeatCount(Value));
}

bool TKT810_AX::debugMode() { return FKT810 && FKT810->SERIAL_CONNECTION->fDebugMode; }
void TKT810_AX::put_debugMode(bool Value) {
  if (FKT810) FKT810->SERIAL_CONNECTION->fDebugMode = Value;
}
std::u16string TKT810_AX::debugFolder() { return FKT810 ? FKT810->SERIAL_CONNECTION->fLog_Folder : u""; }

bool TKT810_AX::setDebugFolder(const std::u16string& Value) {
  if (!FKT810) return false;
  try {
    // A relative folder lies in the object's own log folder.
    const std::u16string folder = chosenLogFolder(Value, defaultLogFolder());
    if (folder.empty() || !platform::Folders::forceDirectories(folder)) return false;
    FKT810->SERIAL_CONNECTION->fLog_Folder = folder;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::uint32_t TKT810_AX::readTimeOut() { return FKT810 ? FKT810->SERIAL_CONNECTION->EXIT_BYTIMEVAR : 0; }
void TKT810_AX::put_readTimeOut(std::uint32_t Value) {
  if (FKT810) FKT810->SERIAL_CONNECTION->EXIT_BYTIMEVAR = std::clamp(Value, 100u, 360000u);
}

std::u16string TKT810_AX::limitText(std::size_t index) {
  static const char16_t* const kLimits[] = {
      u"none",         u"999999999999.99",
      u"999999999.99", u"99999999.99",
      u"99999.999",    u"99999999.99",
      u"none",         u"99.00",
      u"none",         u"none",
      u"999999999.99", u"99999999.99",
      u"999999999.99", u"1024",
      u"1024",         u"none",
  };
  return index < std::size(kLimits) ? kLimits[index] : u"";
}

// ---------------------------------------------------------------------------------------
// Tax rates

std::int32_t TKT810_AX::decimalPointPlace() { return fDecimalPointPlace; }
std::u16string TKT810_AX::maxTaxRateValue_W() { return fMaxTaxRateValue; }
std::int32_t TKT810_AX::taxRateCount() { return fTaxRateCount; }
std::u16string TKT810_AX::minTaxRateValue_W() { return fMinTaxRateValue; }

// The decimal places stay: only the rates are reset.
void TKT810_AX::resetTaxRates() {
  fTaxRateCount = 5;
  fMaxTaxRateValue = u"90.00";
  fMinTaxRateValue = u"00.00";
  for (TTaxRateXRecord& r : fTaxRateX) r = TTaxRateXRecord{false, u"-", u"00.00", 0};
  for (std::size_t i = 0; i < kLetters.size(); ++i) fTaxRateX[i].charCode = kLetters[i];
}

// The tax flags say which rates are switched on, one character per rate; more flags than
// rates in use leave the table at its defaults. The letters never come from the device.
void TKT810_AX::fillTaxRates(const TaxAnswer& answer) {
  resetTaxRates();
  try {
    const std::uint16_t page = FKT810 ? FKT810->SERIAL_CONNECTION->codePage : kDevicePage;
    auto wide = [page](const std::string& s) { return platform::CodePage::decode(s, page); };
    // Digits are the same bytes in every 8-bit page.
    fDecimalPointPlace = parseInteger(answer[0]).value_or(0);
    const std::u16string f = wide(answer[1]);
    const std::size_t n = f.size();
    if (n == 0 || n > std::size_t(fTaxRateCount) || n > answer.size() - 2) return;
    for (std::size_t i = 0; i < n; ++i) {
      TTaxRateXRecord& r = fTaxRateX[i];
      r.isEnabled = f[i] == u'1';
      r.wValue = wide(answer[2 + i]);
      r.cValue = currencyOf(r.wValue);
    }
  } catch (const std::exception&) {
    resetTaxRates();
  }
}

bool TKT810_AX::getTaxRateX(std::int32_t taxRateIndex, bool& Enabled, std::int64_t& cValue, std::u16string& wValue,
                            std::u16string& charCode) {
  if (taxRateIndex < 1 || taxRateIndex > fTaxRateCount || taxRateIndex > std::int32_t(fTaxRateX.size())) return false;
  const TTaxRateXRecord& r = fTaxRateX[std::size_t(taxRateIndex - 1)];
  Enabled = r.isEnabled;
  cValue = r.cValue;
  wValue = r.wValue;
  charCode = r.charCode;
  return r.isEnabled;
}

// ---------------------------------------------------------------------------------------
// Status bits

T_SWITCH_VALUE* TKT810_AX::statusBit(std::int32_t byteIndex, std::int32_t bitIndex) const {
  return FKT810 ? FKT810->statusSwitch(byteIndex, bitIndex) : nullptr;
}

bool TKT810_AX::getStatusBit_State(std::int32_t byteIndex, std::int32_t bitIndex) {
  const T_SWITCH_VALUE* bit = statusBit(byteIndex, bitIndex);
  return bit != nullptr && bit->SW_VAL;
}

std::u16string TKT810_AX::getStatusBit_Description(std::int32_t byteIndex, std::int32_t bitIndex) {
  if (statusBit(byteIndex, bitIndex) == nullptr) return kInternalError;
  return FKT810->AnsiStringToWideString(FKT810->GET_STATUS_DESCRIPTIONEX(byteIndex, bitIndex, 1),
                                        FKT810->SERIAL_CONNECTION->codePage);
}

bool TKT810_AX::getStatusBit_ErrorChecking(std::int32_t byteIndex, std::int32_t bitIndex) {
  const T_SWITCH_VALUE* bit = statusBit(byteIndex, bitIndex);
  return bit != nullptr && bit->toCheckForError;
}

bool TKT810_AX::setStatusBit_ErrorChecking(std::int32_t byteIndex, std::int32_t bitIndex, bool toValue) {
  T_SWITCH_VALUE* bit = statusBit(byteIndex, bitIndex);
  if (bit == nullptr) return false;
  bit->toCheckForError = toValue;
  return true;
}

// ---------------------------------------------------------------------------------------
// Command members

// The invocation holds the row's inputs and then its outputs, each in the row's order. What
// the client passes in an output never reaches the device: every output starts empty.
void TKT810_AX::runCommand(const kt810::Command& row, pa::Invocation& inv) {
  const kt810::Automation& ax = row.automation;
  const bool events = ax.steps != kt810::Steps::None;
  const bool full = ax.steps == kt810::Steps::Full;
  const std::size_t inputCount = kt810::countOf(row, kt810::Dir::In);
  std::vector<std::string> inputs(inputCount), outputs(row.params.size() - inputCount);

  std::int32_t result = -1;
  std::u16string errorText = kNoDriver;
  std::uint16_t page = kDevicePage;
  if (events) start();
  try {
    if (full) progress(30, u"Prepare input data");
    if (FKT810) {
      TKT810_FBH& d = *FKT810;
      page = ax.texts == kt810::Texts::Page1250     ? kDevicePage
             : ax.texts == kt810::Texts::SystemAnsi ? std::uint16_t(platform::CodePage::systemAnsi())
                                                    : d.SERIAL_CONNECTION->codePage;
      for (std::size_t i = 0; i < inputCount; ++i)
        inputs[i] = d.WideStringToAnsiString(std::get<std::u16string>(inv.params[i]), page);
      if (events) progress(50, u"Execute command");
      std::vector<const std::string*> in;
      std::vector<std::string*> out;
      for (const std::string& s : inputs) in.push_back(&s);
      for (std::string& s : outputs) out.push_back(&s);
      result = d.run(row, in, out);
      if (ax.taxRates && result == 0) {
        TaxAnswer answer;
        for (std::size_t i = 0; i < answer.size(); ++i)
          answer[i] = outputs[kt810::slotOf(row, kTaxOutputs[i], kt810::Dir::Out)];
        fillTaxRates(answer);
      }
    }
  } catch (const std::exception&) {
    result = -1;
  }
  if (FKT810) errorText = FKT810->GET_LASTERROR(1);
  if (full) progress(90, u"Prepare output data");
  for (std::size_t k = 0; k < outputs.size(); ++k)
    inv.params[inputCount + k] = FKT810 ? FKT810->AnsiStringToWideString(outputs[k], page) : std::u16string();
  inv.result = result;
  if (events) {
    if (result != 0) error(result, errorText);
    end();
  }
}

}  // namespace varnik::legacy::automation
