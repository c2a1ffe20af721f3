#include "legacy/automation/varnik.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <stdexcept>

#include "common/errors/error_catalogue.hpp"
#include "common/errors/log_settings.hpp"
#include "legacy/automation/varnik_commands.hpp"
#include "legacy/drivers/helpers.hpp"
#include "platform/code_page.hpp"
#include "platform/folders.hpp"
#include "platform/format_settings.hpp"
#include "platform/text.hpp"

namespace varnik::legacy::automation {

namespace automation = platform::automation;
using automation::method;
using automation::propertyGet;
using automation::propertyPut;
using C = TVARNIK;

namespace {

constexpr std::u16string_view kInitLabel = u"TVARNIK.INIT_MY_FP: ";
constexpr std::u16string_view kInitFiscalLabel = u"TVARNIK.initFiscalDevice: ";
constexpr std::u16string_view kConnectLabel = u"TVARNIK.CONNECT_TO_PRINTER :";
constexpr std::u16string_view kCloseLabel = u"TVARNIK.CLOSE_CONNECTION :";
constexpr std::u16string_view kCustomLabel = u"TVARNIK.CUSTOM_CMD :";
constexpr const char* kKilled = "The base object was killed.";

std::string toAnsi(std::u16string_view text) {
  return platform::CodePage::encode(text, platform::CodePage::systemAnsi());
}
std::u16string fromAnsi(std::string_view text) {
  return platform::CodePage::decode(text, platform::CodePage::systemAnsi());
}

// The user's documents folder, ending in "/"; the project's log folder when there is no
// home to find it in.
std::u16string personalFolder() {
  const auto documents = platform::Folders::userDir("DOCUMENTS");
  return platform::Folders::withDelimiter(documents ? *documents : unitLogFolder());
}

void append(std::vector<automation::Member>& to, std::vector<automation::Member> rows) {
  for (automation::Member& m : rows) to.push_back(std::move(m));
}

}  // namespace

const automation::Interface& TVARNIK::dispatchTable() {
  static const automation::Interface table = [] {
    std::vector<automation::Member> m;
    m.push_back(method<&C::INIT_MY_FP>("INIT_MY_FP", 201,
                                       {"TRGT_PORT", "TRGT_BAUDRATE", "SET_DTR_TO", "SET_RTS_TO", "COUTRY_INDX",
                                        "MODEL_INDX", "FV_VERSION", "FV_BUILD", "TRGT_SERIAL", "TRGT_KEY"}));
    m.push_back(method<&C::CONNECT_TO_PRINTER>("CONNECT_TO_PRINTER", 202, {"PRINTER_SN"}));
    m.push_back(method<&C::CLOSE_CONNECTION>("CLOSE_CONNECTION", 203));
    append(m, commandMembers("C_33_0_0", "C_126_0_0"));
    m.push_back(propertyGet<&C::LastErrorMessage>("LastErrorMessage", 215));
    m.push_back(propertyGet<&C::LastErrorCode>("LastErrorCode", 216));
    append(m, commandMembers("C_114_1_0", "C_114_1_9"));
    m.push_back(method<&C::CUSTOM_CMD>("CUSTOM_CMD", 281, {"CMD", "INPUT_STRING", "OUTPUT_STRING"}));
    append(m, commandMembers("C_122_0_0", "C_125_0_0"));
    m.push_back(propertyGet<&C::SB<0>>("SB_0", 284));
    m.push_back(propertyGet<&C::SB<1>>("SB_1", 285));
    m.push_back(propertyGet<&C::SB<2>>("SB_2", 286));
    m.push_back(propertyGet<&C::SB<3>>("SB_3", 287));
    m.push_back(propertyGet<&C::SB<4>>("SB_4", 288));
    m.push_back(propertyGet<&C::SB<5>>("SB_5", 289));
    m.push_back(method<&C::GET_STATBIT>("GET_STATBIT", 290, {"BYTE_INDX", "BIT_INDX", "CONDITION", "MSG"}));
    append(m, commandMembers("C_39_0_0", "C_39_0_0"));
    m.push_back(method<&C::initFiscalDevice>("initFiscalDevice", 292, {"Port", "BoudRate"}));
    m.push_back(method<&C::Connect>("Connect", 293));
    m.push_back(method<&C::customCommand>("customCommand", 294, {"command", "inputText", "outputText"}));
    m.push_back(method<&C::customCommand2>("customCommand2", 295, {"command", "inputText"}));
    m.push_back(method<&C::getErrorMessageByCode>("getErrorMessageByCode", 296, {"targetCode"}));
    m.push_back(method<&C::initAndConnectToFP_2>("initAndConnectToFP_2", 297, {"Port", "BoudRate"}));
    m.push_back(propertyGet<&C::codePage>("codePage", 298));
    m.push_back(propertyGet<&C::repeatCount>("repeatCount", 299));
    m.push_back(propertyPut<&C::put_repeatCount>("repeatCount", 299));
    m.push_back(propertyGet<&C::debugMode>("debugMode", 300));
    m.push_back(propertyPut<&C::put_debugMode>("debugMode", 300));
    m.push_back(propertyGet<&C::debugFolder>("debugFolder", 301));
    m.push_back(method<&C::setDebugFolder>("setDebugFolder", 302, {"Value"}));
    return automation::Interface{"IVARNIK_BAH", kIVARNIK_BAH_Guid, std::move(m)};
  }();
  return table;
}

const automation::EventInterface& TVARNIK::eventTable() {
  static const automation::EventInterface table{"IVARNIKEvents", kIVARNIKEvents_Guid, {{"ON_ERROR", 203, {}}}};
  return table;
}

TVARNIK::TVARNIK(automation::ObjectHost& host) : AutomationObject(host) { setSinkLimit(1); }

TVARNIK::~TVARNIK() {
  try {
    closeIfActive();
  } catch (const std::exception&) {
    // The port goes with the driver in any case.
  }
  MY_FP.reset();
}

// ---------------------------------------------------------------------------------------
// Shared steps

void TVARNIK::endStep(std::int32_t result) {
  if (MY_FP) MY_FP->set_LastErrorCode(result);
  if (result != 0) fireOnError();
}

void TVARNIK::fireOnError() { fire("ON_ERROR", {}); }

void TVARNIK::logException(std::u16string_view label, std::string_view message) {
  if (!MY_FP || !MY_FP->SERIAL_CONNECTION->fDebugMode) return;
  const TConnector& c = *MY_FP->SERIAL_CONNECTION;
  writeDebugLog(
      c.fLog_Folder, c.fLog_FileName,
      u"[" + platform::dateTimeToStr(platform::localNow()) + u"]: " + std::u16string(label) + fromAnsi(message));
}

TKT630_BOSNA_01& TVARNIK::fp() {
  if (!MY_FP) throw std::runtime_error(kKilled);
  return *MY_FP;
}

void TVARNIK::setMessage(std::string_view text) { MY_FP->set_LastErrorMessage(text); }

void TVARNIK::closeIfActive() {
  if (MY_FP && MY_FP->SERIAL_CONNECTION->Active()) MY_FP->SERIAL_CONNECTION->Close();
}

// ---------------------------------------------------------------------------------------
// Connection

std::int32_t TVARNIK::initDriver(std::int32_t port, std::int32_t baudrate, bool dtr, bool rts,
                                 std::u16string_view label) {
  std::int32_t result = -1;
  try {
    MY_LOG_FOLDER = personalFolder();
    MY_PORT = port;
    MY_BAUDRATE = baudrate;
    TO_SET_DTR = dtr;
    TO_SET_RTS = rts;
    closeIfActive();
    MY_FP.reset();

    result = -2;
    MY_FP = std::make_unique<TKT630_BOSNA_01>(MY_PORT, MY_BAUDRATE);
    MY_FP->set_cancelSignal(&fEnding);
    TConnector& c = *MY_FP->SERIAL_CONNECTION;
    c.fDebugMode = false;
    tmp_Int = MY_FP->set_LogFolder(MY_LOG_FOLDER);
    if (tmp_Int < 0) {
      setMessage("Server can not access folder:[" + toAnsi(MY_LOG_FOLDER) + "].");
      endStep(result);
      return result;
    }
    c.fKeepComPortClosed = false;
    c.FREPEAT_COUNT = 2;
    c.codePage = 1250;
    c.EXIT_BYTIMEVAR = 1000;
    c.WITH_INPCHECK = true;
    c.WITH_OUTPCHECK = true;
    c.ALWAYS_GET_OUTPUT = true;
    c.AUTOCUT_ON = true;
    c.FsetDTRto = false;
    c.FsetRTSto = false;
    result = 0;
  } catch (const std::exception& e) {
    logException(label, e.what());
  }
  endStep(result);
  return result;
}

std::int32_t TVARNIK::INIT_MY_FP(std::int32_t TRGT_PORT, std::int32_t TRGT_BAUDRATE, bool SET_DTR_TO, bool SET_RTS_TO,
                                 std::int32_t, std::int32_t, std::int32_t, std::int32_t, const std::u16string&,
                                 const std::u16string&) {
  return initDriver(TRGT_PORT, TRGT_BAUDRATE, SET_DTR_TO, SET_RTS_TO, kInitLabel);
}

std::int32_t TVARNIK::initFiscalDevice(std::int32_t Port, std::int32_t BoudRate) {
  return initDriver(Port, BoudRate, false, false, kInitFiscalLabel);
}

std::int32_t TVARNIK::connectPrinter(std::u16string* serialNumber) {
  if (serialNumber != nullptr) serialNumber->clear();
  if (!MY_FP) {
    tmp_Int = kNoDriver;
  } else {
    try {
      TConnector& c = *MY_FP->SERIAL_CONNECTION;
      tmp_Int = c.Open();
      if (tmp_Int < 0) {
        // The device and the system's reason follow the text.
        const std::string why = c.openFailure();
        setMessage("Server can not open COM port." + (why.empty() ? "" : " " + toAnsi(platform::fromUtf8(why))));
      } else {
        tmp_Int = -300;
        setMessage("Server can not open COM port:[TO_SET_DTR].");
        c.SET_DTR(TO_SET_DTR);
        tmp_Int = -400;
        setMessage("Server can not open COM port:[Set_RTS].");
        c.SET_RTS(TO_SET_RTS);
        if (!c.Active()) {
          tmp_Int = -500;
          setMessage("Server can not open COM port.");
        } else {
          readStatusAndInfo(serialNumber);
        }
      }
    } catch (const std::exception& e) {
      logException(kConnectLabel, e.what());
    }
  }
  const std::int32_t result = tmp_Int;
  endStep(result);
  return result;
}

void TVARNIK::readStatusAndInfo(std::u16string* serialNumber) {
  MY_FP->set_LastErrorCode(0);
  setMessage("");
  MY_INPUT = "X";
  tmp_Int = MY_FP->CMD_74_0_0(MY_INPUT, mS0, mS1, mS2, mS3, mS4, mS5);
  if (tmp_Int != 0) {
    if (tmp_Int == -74002) setMessage("Printer not response:[Get status].");
    closeIfActive();
    return;
  }
  std::array<std::string, 9> info;
  tmp_Int = MY_FP->CMD_90_0_0("1", info[0], info[1], info[2], info[3], info[4], info[5], info[6], info[7], info[8]);
  if (tmp_Int != 0) {
    setMessage("Printer can not return diagnostic information.");
    closeIfActive();
    return;
  }
  const std::string& ser = info[7];
  if (serialNumber != nullptr) *serialNumber = fromAnsi(ser.size() > 2 ? ser.substr(2) : std::string());
  tmp_Int = 0;
}

std::int32_t TVARNIK::CONNECT_TO_PRINTER(std::u16string& PRINTER_SN) { return connectPrinter(&PRINTER_SN); }

std::int32_t TVARNIK::Connect() { return connectPrinter(nullptr); }

std::int32_t TVARNIK::initAndConnectToFP_2(std::int32_t Port, std::int32_t BoudRate) {
  std::int32_t result = -1;
  try {
    result = initFiscalDevice(Port, BoudRate);
    if (result == 0) result = Connect();
  } catch (const std::exception& e) {
    logException(kInitFiscalLabel, e.what());
  }
  endStep(result);
  return result;
}

std::int32_t TVARNIK::CLOSE_CONNECTION() {
  if (!MY_FP) return 0;
  try {
    closeIfActive();
    MY_FP.reset();
    return 0;
  } catch (const std::exception& e) {
    logException(kCloseLabel, e.what());
  }
  return -1;
}

// ---------------------------------------------------------------------------------------
// Raw pass-throughs

std::int32_t TVARNIK::customCommand(std::int32_t command, std::u16string& inputText, std::u16string& outputText) {
  std::int32_t result = -1;
  try {
    TKT630_BOSNA_01& d = fp();
    const std::uint16_t cp = d.SERIAL_CONNECTION->codePage;
    const std::string input = d.WideStringToAnsiString(inputText, cp);
    std::string output = d.WideStringToAnsiString(outputText, cp);
    result = -4;
    if (d.customCommand(command, input, output)) {
      inputText = d.AnsiStringToWideString(input, cp);
      outputText = d.AnsiStringToWideString(output, cp);
      result = 0;
      d.set_LastErrorCode(0);
    } else {
      // The answer of a failed exchange is read in the connector's page, as a good one is.
      inputText.clear();
      outputText = d.SERIAL_CONNECTION->ALWAYS_GET_OUTPUT ? d.AnsiStringToWideString(output, cp) : u"";
      result = -5;
    }
  } catch (const std::exception&) {
    result = -2;
  }
  endStep(result);
  return result;
}

std::int32_t TVARNIK::customCommand2(std::int32_t command, const std::u16string& inputText) {
  std::int32_t result = -1;
  try {
    TKT630_BOSNA_01& d = fp();
    const std::string input = d.WideStringToAnsiString(inputText, d.SERIAL_CONNECTION->codePage);
    result = -4;
    d.set_LastErrorCode(-4);
    std::string output;
    if (d.customCommand(command, input, output)) {
      result = 0;
      d.set_LastErrorCode(0);
    } else {
      result = -5;
    }
  } catch (const std::exception&) {
    result = -2;
  }
  endStep(result);
  return result;
}

bool TVARNIK::CUSTOM_CMD(std::int32_t CMD, const std::u16string& INPUT_STRING, std::u16string& OUTPUT_STRING) {
  bool result = false;
  std::string output;
  try {
    result = fp().CUSTOM_CMD_1(CMD, toAnsi(INPUT_STRING), output);
  } catch (const std::exception& e) {
    logException(kCustomLabel, e.what());
  }
  OUTPUT_STRING = fromAnsi(output);
  if (!result) fireOnError();
  return result;
}

// ---------------------------------------------------------------------------------------
// Errors, status and small properties

std::u16string TVARNIK::LastErrorMessage() {
  if (!MY_FP) return platform::fromUtf8(kKilled);
  std::u16string text;
  MY_FP->Get_LastErrorMessage(text);
  return text;
}

std::int32_t TVARNIK::LastErrorCode() { return MY_FP ? MY_FP->LastErrorCode() : -13; }

std::u16string TVARNIK::getErrorMessageByCode(std::int32_t targetCode) { return common::get_ErrorText(targetCode, 1); }

std::int32_t TVARNIK::GET_STATBIT(std::int32_t BYTE_INDX, std::int32_t BIT_INDX, bool& CONDITION, std::u16string& MSG) {
  CONDITION = false;
  MSG.clear();
  if (!MY_FP) return kNoDriver;
  // The table holds bytes 0..5 of bits 0..7; other indices have no entry.
  const T_SWITCH_VALUE* entry = MY_FP->statusSwitch(BYTE_INDX, BIT_INDX);
  if (entry == nullptr) return -1;
  CONDITION = entry->SW_VAL;
  MSG = entry->ERR_MSG;
  return 0;
}

std::int32_t TVARNIK::codePage() { return MY_FP ? MY_FP->SERIAL_CONNECTION->codePage : 1250; }

std::int32_t TVARNIK::repeatCount() { return MY_FP ? MY_FP->SERIAL_CONNECTION->FREPEAT_COUNT : 2; }

void TVARNIK::put_repeatCount(std::int32_t Value) {
  if (!MY_FP) return;
  MY_FP->SERIAL_CONNECTION->FREPEAT_COUNT = std::clamp(Value, 2, 800);
}

bool TVARNIK::debugMode() { return MY_FP && MY_FP->SERIAL_CONNECTION->fDebugMode; }

void TVARNIK::put_debugMode(bool Value) {
  if (MY_FP) MY_FP->SERIAL_CONNECTION->fDebugMode = Value;
}

std::u16string TVARNIK::debugFolder() { return MY_FP ? MY_FP->SERIAL_CONNECTION->fLog_Folder : std::u16string(); }

bool TVARNIK::setDebugFolder(const std::u16string& Value) {
  if (!MY_FP) return false;
  try {
    // Made with its missing parents when it does not exist; true when it is a folder now. A
    // relative folder lies in the project's log folder, the connector's own.
    const std::u16string folder = chosenLogFolder(Value, common::projectLogFolder());
    if (folder.empty() || !platform::Folders::forceDirectories(folder)) return false;
    MY_FP->SERIAL_CONNECTION->fLog_Folder = folder;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace varnik::legacy::automation
