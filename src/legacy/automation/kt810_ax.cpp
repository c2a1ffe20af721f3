// KT810_AX: the member and event tables, the object's lifecycle, its events, the connection
// members, the raw command members and the error texts.
#include "legacy/automation/kt810_ax.hpp"

#include <exception>
#include <stdexcept>

#include "common/errors/error_catalogue.hpp"
#include "common/utility/guarded.hpp"
#include "legacy/automation/last_error.hpp"
#include "legacy/drivers/helpers.hpp"
#include "platform/folders.hpp"
#include "platform/text.hpp"

namespace varnik::legacy::automation {

namespace pa = platform::automation;
using pa::Direction;
using pa::Param;
using pa::VarType;
using C = TKT810_AX;

namespace {

using pa::method;
using pa::propertyGet;
using pa::propertyPut;

constexpr char16_t kOpenPortFailed[] = u"Server can not open COM port.";

// The command members, from the rows of the driver's command table that have a place in
// the interface: inputs first, then the outputs as in/out texts, each in the row's order.
pa::Member commandMember(const kt810::Command& row) {
  pa::Member m;
  m.name = std::string(row.name);
  m.dispid = row.automation.dispid;
  m.result = VarType::Int32;
  auto nameOf = [&row](std::string_view param) {
    for (const kt810::Rename& r : row.automation.renames)
      if (r.param == param) return std::string(r.member);
    return std::string(param);
  };
  for (kt810::Dir dir : {kt810::Dir::In, kt810::Dir::Out})
    for (const kt810::Param& p : row.params)
      if (p.dir == dir)
        m.params.push_back(
            Param{nameOf(p.name), VarType::Text, dir == kt810::Dir::In ? Direction::In : Direction::InOut, {}});
  m.handler = [&row](pa::AutomationObject& o, pa::Invocation& inv) { static_cast<C&>(o).runCommand(row, inv); };
  return m;
}

}  // namespace

std::vector<pa::Member> TKT810_AX::makeMembers() {
  // The command rows by their places (the generator refuses two rows at one place).
  std::vector<const kt810::Command*> rows(179, nullptr);
  for (const kt810::Command& c : kt810::commands())
    if (c.automation.position >= 0) rows.at(std::size_t(c.automation.position)) = &c;
  auto at = [&](int position) {
    if (const kt810::Command* c = rows[std::size_t(position)]) return commandMember(*c);
    throw std::logic_error("IKT810_FBH: no command member at " + std::to_string(position));
  };

  std::vector<pa::Member> members;
  for (int position = 0; position <= 123; ++position) members.push_back(at(position));
  const std::vector<pa::Member> rest{
      // Connection, raw commands, error texts.
      method<&C::initAndConnectToFP>(
          "initAndConnectToFP", 0x145,
          {"Port", "BoudRate", "ReadIntervalTimeout", "ReadTotalTimeoutMultiplier", "ReadTotalTimeoutConstant",
           "WriteTotalTimeoutMultiplier", "WriteTotalTimeoutConstant", "setDTR", "setRTS", "repeatCount",
           "MoreInstances", "WithInputCheck", "WithOutpCheck", "AlwaysGetOutput", "AutoCutText"}),
      method<&C::disconnectFromFiscalPrinter>("disconnectFromFiscalPrinter", 0x147),
      method<&C::customCommand>("customCommand", 0x148, {"command", "inputText", "outputText"}),
      method<&C::customCommand2>("customCommand2", 0x149, {"command", "inputText"}),
      method<&C::getErrorMessageByCode>("getErrorMessageByCode", 0x14C, {"targetCode"}),
      method<&C::initAndConnectToFP_2>("initAndConnectToFP_2", 0x14D, {"Port", "BoudRate"}),
      // Error state and connection settings.
      propertyGet<&C::LastErrorCode>("LastErrorCode", 0x14E),
      propertyGet<&C::LastErrorMessage>("LastErrorMessage", 0x146),
      propertyGet<&C::codePage>("codePage", 0x14F),
      propertyGet<&C::repeatCount>("repeatCount", 0x150),
      propertyPut<&C::put_repeatCount>("repeatCount", 0x150),
      propertyGet<&C::debugMode>("debugMode", 0x151),
      propertyPut<&C::put_debugMode>("debugMode", 0x151),
      propertyGet<&C::debugFolder>("debugFolder", 0x152),
      method<&C::setDebugFolder>("setDebugFolder", 0x153, {"Value"}),
      propertyGet<&C::readTimeOut>("readTimeOut", 0x154),
      propertyPut<&C::put_readTimeOut>("readTimeOut", 0x154),
      // Device information of the last connect.
      propertyGet<&C::deviceInformation<&C::fDeviceType>>("deviceType", 0x155),
      propertyGet<&C::deviceInformation<&C::fCountryCode>>("countryCode", 0x156),
      propertyGet<&C::deviceInformation<&C::fDeviceModel>>("deviceModel", 0x157),
      propertyGet<&C::deviceInformation<&C::fMajorFirmwareVersion>>("majorFirmwareVersion", 0x158),
      propertyGet<&C::deviceInformation<&C::fBuildFirmwareVersion>>("buildFirmwareVersion", 0x159),
      propertyGet<&C::deviceInformation<&C::fSerialNumber>>("serialNumber", 0x15A),
      propertyGet<&C::deviceInformation<&C::fFirmwareRevision>>("firmwareRevision", 0x15B),
      propertyGet<&C::deviceInformation<&C::fFirmwareDate>>("firmwareDate", 0x15C),
      propertyGet<&C::deviceInformation<&C::fFirmwareCheckSum>>("firmwareCheckSum", 0x15D),
      propertyGet<&C::deviceInformation<&C::fSoftwareSwitches>>("softwareSwitches", 0x15E),
      propertyGet<&C::deviceInformation<&C::fCountryCode2>>("countryCode2", 0x15F),
      propertyGet<&C::deviceInformation<&C::fFiscalMemoryNumber>>("fiscalMemoryNumber", 0x160),
      // Fixed device limits.
      propertyGet<&C::deviceLimit<0>>("maxExchangeValue_W", 0x161),
      propertyGet<&C::deviceLimit<1>>("maxAmountPerDay_W", 0x162),
      propertyGet<&C::deviceLimit<2>>("maxAmountForReceipt_W", 0x163),
      propertyGet<&C::deviceLimit<3>>("maxSinglePrice_W", 0x164),
      propertyGet<&C::deviceLimit<4>>("maxQuantity_W", 0x165),
      propertyGet<&C::deviceLimit<5>>("maxRowPrice_W", 0x166),
      propertyGet<&C::deviceLimit<6>>("maxAmountAdjustmentForSell_W", 0x167),
      propertyGet<&C::deviceLimit<7>>("maxPercentAdjustmentForSell_W", 0x168),
      propertyGet<&C::deviceLimit<8>>("maxAmountAdjustmentForSubtotal_W", 0x169),
      propertyGet<&C::deviceLimit<9>>("maxPercentAdjustmentForSubtotal_W", 0x16A),
      propertyGet<&C::deviceLimit<10>>("maxSumForTotal_W", 0x16B),
      propertyGet<&C::deviceLimit<11>>("maxSinglePriceForItem_W", 0x16C),
      propertyGet<&C::deviceLimit<12>>("maxInOutSum_W", 0x16D),
      propertyGet<&C::deviceLimit<13>>("maxSalesCountForReceipt_W", 0x16E),
      propertyGet<&C::deviceLimit<14>>("maxRowsCountForReceipt_W", 0x16F),
      propertyGet<&C::deviceLimit<15>>("maxSalesCountPerDay_W", 0x170),
      // Tax rates of command 83.
      propertyGet<&C::decimalPointPlace>("decimalPointPlace", 0x171),
      propertyGet<&C::maxTaxRateValue_W>("maxTaxRateValue_W", 0x182),
      propertyGet<&C::taxRateCount>("taxRateCount", 0x183),
      propertyGet<&C::minTaxRateValue_W>("minTaxRateValue_W", 0x194),
      method<&C::getTaxRateX>("getTaxRateX", 0x1A5, {"taxRateIndex", "Enabled", "cValue", "wValue", "charCode"}),
      // The driver's status bits.
      method<&C::getStatusBit_State>("getStatusBit_State", 0x172, {"byteIndex", "bitIndex"}),
      method<&C::getStatusBit_Description>("getStatusBit_Description", 0x14A, {"byteIndex", "bitIndex"}),
      method<&C::getStatusBit_ErrorChecking>("getStatusBit_ErrorChecking", 0x14B, {"byteIndex", "bitIndex"}),
      method<&C::setStatusBit_ErrorChecking>("setStatusBit_ErrorChecking", 0x173, {"byteIndex", "bitIndex", "toValue"}),
  };
  members.insert(members.end(), rest.begin(), rest.end());
  members.push_back(at(178));
  return members;
}

namespace {

// Blanks and control characters at either end go; nothing left gives a single blank.
std::u16string eventText(std::u16string_view text) {
  const std::u16string_view trimmed = common::detail::trim(text);
  return trimmed.empty() ? std::u16string(u" ") : std::u16string(trimmed);
}

}  // namespace

const pa::Interface& TKT810_AX::dispatchTable() {
  static const pa::Interface table{"IKT810_FBH", kt810ax_guids::kIKT810_FBH, makeMembers()};
  return table;
}

const pa::EventInterface& TKT810_AX::eventTable() {
  auto in = [](const char* name, VarType type) { return Param{name, type, Direction::In, {}}; };
  static const pa::EventInterface table{
      "IKT810_Events",
      kt810ax_guids::kIKT810_Events,
      {
          {"Error", 0xC9, {in("errorCode", VarType::Int32), in("errorMessage", VarType::Text)}},
          {"StartProgress", 0xCA, {}},
          {"EndProgress", 0xCB, {}},
          {"Progress", 0xCC, {in("targetPosition", VarType::Int32), in("messageText", VarType::Text)}},
      },
  };
  return table;
}

// ---------------------------------------------------------------------------------------
// Lifecycle and events

TKT810_AX::TKT810_AX(pa::ObjectHost& host) : AutomationObject(host) { setSinkLimit(1); }

TKT810_AX::~TKT810_AX() {
  try {
    closeAndFreeDriver();
  } catch (const std::exception&) {
    // the driver is gone whatever its port reported
  }
}

// Nothing is fired, and no event text made, when no sink would receive it.
void TKT810_AX::start() {
  if (host().hasSinks()) fire("StartProgress", {});
}
void TKT810_AX::end() {
  if (host().hasSinks()) fire("EndProgress", {});
}
void TKT810_AX::progress(std::int32_t position, std::u16string_view text) {
  if (host().hasSinks()) fire("Progress", {position, eventText(text)});
}
void TKT810_AX::error(std::int32_t code, std::u16string_view text) {
  if (host().hasSinks()) fire("Error", {code, eventText(text)});
}

// The Error event takes the catalogue's text of this very result, not whatever another object
// may have stored as the process-wide message in the meantime.
void TKT810_AX::finish(std::int32_t result, std::u16string_view detail) {
  SetLastErrorAndMessage(result, detail);
  if (result != 0) {
    std::u16string text = common::get_ErrorText(result, 1);
    if (!detail.empty()) text.append(u": ").append(detail);
    error(result, text);
  }
  end();
}

TKT810_FBH& TKT810_AX::need() const {
  if (!FKT810) throw std::logic_error("no driver: the object is not connected");
  return *FKT810;
}

// The old port is closed before its driver goes; the field is cleared first, so that no
// member ever sees a driver half freed.
void TKT810_AX::closeAndFreeDriver() {
  std::unique_ptr<TKT810_FBH> old = std::move(FKT810);
  if (!old) return;
  TConnector& con = *old->SERIAL_CONNECTION;
  if (con.Active()) con.Close();
}

TKT810_AX::InformationFields TKT810_AX::diezFields() {
  return {&fDeviceType,           &fCountryCode,          &fDeviceModel,          &fModificationCode,
          &fMajorFirmwareVersion, &fBuildFirmwareVersion, &fInternalBuildVersion, &fSerialNumber};
}

// Its serial number is not kept: the "#" read gives it.
TKT810_AX::InformationFields TKT810_AX::infoFields() {
  return {&fFirmwareRevision, &fFirmwareDate, &fFirmwareTime, &fFirmwareCheckSum,
          &fSoftwareSwitches, &fCountryCode2, nullptr,        &fFiscalMemoryNumber};
}

void TKT810_AX::clearDeviceInformation() {
  for (const InformationFields& fields : {diezFields(), infoFields()})
    for (std::u16string* f : fields)
      if (f != nullptr) f->clear();
}

// ---------------------------------------------------------------------------------------
// Connecting

// What tells the two connect members apart: the settings each applies and the progress
// positions of its steps.
struct TKT810_AX::ConnectSteps {
  std::int32_t port = 0;
  std::int32_t baudRate = 0;
  bool fixed = false;  // initAndConnectToFP_2: fixed settings, its own order of device reads
  std::uint32_t timeouts[5] = {};
  bool setDTR = false;
  bool setRTS = false;
  std::int32_t repeatCount = 2;
  bool moreInstances = false;
  bool inputCheck = true;
  bool outputCheck = true;
  bool alwaysGetOutput = true;
  bool autoCut = true;
};

std::int32_t TKT810_AX::initAndConnectToFP(std::int32_t Port, std::int32_t BoudRate, std::uint32_t ReadIntervalTimeout,
                                           std::uint32_t ReadTotalTimeoutMultiplier,
                                           std::uint32_t ReadTotalTimeoutConstant,
                                           std::uint32_t WriteTotalTimeoutMultiplier,
                                           std::uint32_t WriteTotalTimeoutConstant, bool setDTR, bool setRTS,
                                           std::int32_t repeatCount, bool MoreInstances, bool WithInputCheck,
                                           bool WithOutpCheck, bool AlwaysGetOutput, bool AutoCutText) {
  return connect({.port = Port,
                  .baudRate = BoudRate,
                  .timeouts = {ReadIntervalTimeout, ReadTotalTimeoutMultiplier, ReadTotalTimeoutConstant,
                               WriteTotalTimeoutMultiplier, WriteTotalTimeoutConstant},
                  .setDTR = setDTR,
                  .setRTS = setRTS,
                  .repeatCount = repeatCount,
                  .moreInstances = MoreInstances,
                  .inputCheck = WithInputCheck,
                  .outputCheck = WithOutpCheck,
                  .alwaysGetOutput = AlwaysGetOutput,
                  .autoCut = AutoCutText});
}

std::int32_t TKT810_AX::initAndConnectToFP_2(std::int32_t Port, std::int32_t BoudRate) {
  return connect({.port = Port, .baudRate = BoudRate, .fixed = true});
}

std::u16string TKT810_AX::defaultLogFolder() {
  return platform::Folders::withDelimiter(platform::Folders::dataHome().value_or(u"")) + u"KT810AX_FBH/";
}

std::int32_t TKT810_AX::connect(const ConnectSteps& s) {
  std::int32_t result = -1;
  try {
    result = connectSequence(s);
  } catch (const std::exception&) {
    result = -2;
  }
  // A port that could not be opened is told with the device and the system's reason.
  const std::string why = result != 0 && FKT810 ? FKT810->SERIAL_CONNECTION->openFailure() : std::string();
  finish(result, platform::fromUtf8(why));
  return result;
}

// The steps of a connect; each failing step ends it with its result.
std::int32_t TKT810_AX::connectSequence(const ConnectSteps& s) {
  const bool fixed = s.fixed;
  start();
  progress(10, u"Create objects");
  closeAndFreeDriver();
  progress(20, u"Create objects");
  FKT810 = std::make_unique<TKT810_FBH>(s.port, s.baudRate);
  FKT810->set_cancelSignal(&fEnding);
  TKT810_FBH& d = *FKT810;
  TConnector& con = *d.SERIAL_CONNECTION;
  if (!fixed) {
    progress(30, u"Set properties");
    con.INIT_TIMEOUTS(s.timeouts[0], s.timeouts[1], s.timeouts[2], s.timeouts[3], s.timeouts[4]);
  }
  progress(40, u"Set properties");
  // Nothing in the status bytes fails an exchange while connecting.
  d.offSwithcesChecking();
  clearDeviceInformation();
  resetTaxRates();
  // Kept to the property's range: a device that answers every attempt with NAK would
  // otherwise hold the object for as many attempts as the client asked.
  con.set_REPEAT_COUNT(keptRepeatCount(s.repeatCount));
  con.fKeepComPortClosed = s.moreInstances;
  con.WITH_INPCHECK = s.inputCheck;
  con.WITH_OUTPCHECK = s.outputCheck;
  con.ALWAYS_GET_OUTPUT = s.alwaysGetOutput;
  con.AUTOCUT_ON = s.autoCut;
  con.set_setDTRto(s.setDTR);
  con.set_setRTSto(s.setRTS);
  if (fixed) {
    con.fDebugMode = false;
    con.EXIT_BYTIMEVAR = 1000;
  }
  con.codePage = kDevicePage;

  progress(fixed ? 30 : 50, u"Create debug folder");
  con.fLog_Folder = defaultLogFolder();
  if (!platform::Folders::forceDirectories(con.fLog_Folder)) return -1;

  progress(fixed ? 40 : 60, u"Open com port");
  if (const std::int32_t opened = con.Open(); opened < 0) return opened;
  progress(fixed ? 50 : 80, u"Set DTR");
  con.SET_DTR(con.setDTRto());
  progress(fixed ? 60 : 90, u"Set RTS");
  con.SET_RTS(con.setRTSto());
  if (!con.Active()) {
    d.set_LastErrorMessage(d.WideStringToAnsiString(kOpenPortFailed, con.codePage));
    writeErrorLog(con.fLog_Folder, std::u16string(u"TVARNIK.TKT810_AX.initAndConnectToFP_2:") + kOpenPortFailed);
    return -3;
  }

  // The "#" read may fail: a device that does not know it still connects.
  std::int32_t read = 0;
  if (fixed) {
    progress(70, u" ");
    if ((read = read90()) != 0) return read;
    progress(80, u" ");
    read90Diez();
    progress(90, u" ");
    if ((read = readTaxRates()) != 0) return read;
  } else {
    read90Diez();
    if ((read = read90()) != 0) return read;
    if ((read = readTaxRates()) != 0) return read;
  }
  d.INIT_SWITHCES();
  std::string none;
  d.CUSTOM_CMD_2(TFP_BASE::kStatusCommand, none);
  con.EXIT_BYTIMEVAR = fixed ? 3000 : 1000;
  progress(95, u" ");
  return 0;
}

// One device-information read: the method's eight answers go, converted, into the fields
// when it succeeds; a null field is not kept.
std::int32_t TKT810_AX::readInformation(InformationRead method, const InformationFields& fields) {
  try {
    TKT810_FBH& d = need();
    std::string v[8];
    const std::int32_t r = (d.*method)(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    if (r != 0) return r;
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i] != nullptr) *fields[i] = d.AnsiStringToWideString(v[i], d.SERIAL_CONNECTION->codePage);
    return 0;
  } catch (const std::exception&) {
    return -1;
  }
}

std::int32_t TKT810_AX::read90Diez() { return readInformation(&TKT810_FBH::command_90_diez, diezFields()); }
std::int32_t TKT810_AX::read90() { return readInformation(&TKT810_FBH::command_90_0_0, infoFields()); }

// A failed read leaves the table at its defaults.
std::int32_t TKT810_AX::readTaxRates() {
  try {
    resetTaxRates();
    TKT810_FBH& d = need();
    TaxAnswer v;
    const std::int32_t r = d.command_83_0_1(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    if (r == 0) fillTaxRates(v);
    return r;
  } catch (const std::exception&) {
    return -1;
  }
}

// ---------------------------------------------------------------------------------------
// Disconnecting, raw commands, error texts

std::int32_t TKT810_AX::disconnectFromFiscalPrinter() {
  std::int32_t result = -1;
  try {
    start();
    closeAndFreeDriver();
    result = 0;
  } catch (const std::exception&) {
    result = -1;
  }
  finish(result);
  return result;
}

std::int32_t TKT810_AX::customCommand(std::int32_t command, std::u16string& inputText, std::u16string& outputText) {
  std::int32_t result = -1;
  try {
    start();
    progress(10, u"Prepare input data");
    TKT810_FBH& d = need();
    const TConnector& con = *d.SERIAL_CONNECTION;
    std::string input = d.WideStringToAnsiString(inputText, con.codePage);
    std::string output = d.WideStringToAnsiString(outputText, con.codePage);
    result = -4;
    d.set_LastErrorCode(result);
    progress(50, u"Execute command");
    if (d.customCommand(command, input, output)) {
      inputText = d.AnsiStringToWideString(input, con.codePage);
      outputText = d.AnsiStringToWideString(output, con.codePage);
      result = 0;
      d.set_LastErrorCode(result);
      progress(90, u"Prepare output data");
    } else {
      inputText.clear();
      outputText = con.ALWAYS_GET_OUTPUT ? d.AnsiStringToWideString(output, con.codePage) : std::u16string();
      progress(90, u"Prepare output data");
      result = -5;
      d.set_LastErrorCode(result);
    }
  } catch (const std::exception&) {
    result = -2;
  }
  if (FKT810) FKT810->SET_ERROR_MESSAGE(result);
  finish(result);
  return result;
}

// The same exchange and events as customCommand, with nothing handed back but the result.
std::int32_t TKT810_AX::customCommand2(std::int32_t command, const std::u16string& inputText) {
  std::u16string input = inputText, output;
  return customCommand(command, input, output);
}

std::u16string TKT810_AX::getErrorMessageByCode(std::int32_t targetCode) {
  return common::get_ErrorText(targetCode, 1);
}

}  // namespace varnik::legacy::automation
