// VARNIK_FBH21: opening the connection (the configured model and transport, status and
// device information, the model recognised from the device's name), one device command,
// scripts and closing.
#include <array>
#include <string>

#include "common/frame/frame_codec.hpp"
#include "common/utility/guarded.hpp"
#include "device/description/value_text.hpp"
#include "platform/text.hpp"
#include "server/fbh21_input.hpp"
#include "server/varnik_fbh21.hpp"

namespace varnik::server {

namespace {

namespace codes = common::result_codes;

constexpr std::uint16_t kStatusCommand = 74;
constexpr std::uint16_t kInfoCommand = 90;
constexpr std::int32_t kMaxCommand = frame::kMaxCommandNumber;
constexpr int kOpenAttempts = 3;
constexpr std::uint32_t kAttemptPauseMs = 100;
constexpr std::uint32_t kSettlePauseMs = 20;

// The three models: the index of the settings, the device's name in the answer of command
// 90, the DTP value of the newer identification and the model component.
struct ModelRow {
  TDeviceModel index;
  const char16_t* deviceName;
  const char16_t* dtp;
  device::TFBA_Model& (*component)(Tdm&);
};
const std::array<ModelRow, 3> kModels{{
    {TDeviceModel::mc_MR_230X, u"MR-230X", u"1", [](Tdm& dm) -> device::TFBA_Model& { return dm.MR_230X; }},
    {TDeviceModel::mc_KT_420X, u"KT-420X", u"2", [](Tdm& dm) -> device::TFBA_Model& { return dm.KT_420X; }},
    {TDeviceModel::mc_KT_810X, u"KT-810X", u"2", [](Tdm& dm) -> device::TFBA_Model& { return dm.KT_810X; }},
}};

const ModelRow* modelRow(TDeviceModel index) {
  for (const ModelRow& row : kModels)
    if (row.index == index) return &row;
  return nullptr;
}

}  // namespace

device::TPacketFormat TVARNIK_FBH21::packetFormat() { return dm_->FiscalDevice1.lowLevel().ProtocolType(); }

bool TVARNIK_FBH21::transportOpen() {
  device::TFiscalDevice& d = dm_->FiscalDevice1;
  switch (d.CommunicationType()) {
    case device::TCommunicationType::ct_RS232:
      return d.RS232().Active();
    case device::TCommunicationType::ct_TCPIP:
      return d.TCPIP().Active();
    default:
      return false;
  }
}

void TVARNIK_FBH21::failWith(std::int32_t code) {
  errors().set_LastErrorCode(code);
  report_Error(code, errors().LastErrorMessage());
}

// ---------------------------------------------------------------------------------------
// Opening and closing

std::int32_t TVARNIK_FBH21::open_Connection() {
  // The mark keeps the close of a failed or repeated identification and the settings
  // members quiet; it goes on every way out, so later events are not lost after a failure.
  fOpenConnectionProcess = true;
  struct ClearMark {
    bool& mark;
    ~ClearMark() { mark = false; }
  } clearMark{fOpenConnectionProcess};

  TComServer_GlobalSettings& s = dm_->settings();
  if (s.Connected.toDevice) return 0;
  fPortFailure.clear();
  std::int32_t result = codes::kGeneral;
  try {
    result = init_Sniffers();
    if (result == 0) result = prepare_Engine();
    if (result == 0) result = connect_Device();
    if (result == 0 && fModel != s.Model_Index) {
      // Another known model answered: the configured model follows the device.
      result = CLOSE_CONNECTION();
      if (result == 0) {
        s.Model_Index = fModel;
        result = prepare_Engine();
      }
      if (result == 0) result = connect_Device();
    }
  } catch (...) {
    result = codes::kGeneral;
  }
  if (result != 0) {
    CLOSE_CONNECTION();
    // A transport that could not be opened is told with the device or host:port and the
    // system's reason after the code's text, in the last error and in OnError.
    errors().set_LastErrorCode(result, platform::fromUtf8(fPortFailure));
    if (!fPortFailure.empty())
      fireIf(s.EventsMode.active_OnError, "OnError",
             {result, std::u16string(common::detail::trim(errors().LastErrorMessage()))});
    return result;
  }
  init_Sniffers();
  fLogIsPossible = true;
  finish_Open();
  return 0;
}

void TVARNIK_FBH21::finish_Open() {
  fOpenConnectionProcess = false;
  TComServer_GlobalSettings& s = dm_->settings();
  if (s.SaveSettings_AfterOpenConnection) dm_->save_Settings();
  fireIf(s.EventsMode.active_OnAfterOpenConnection, "OnAfterOpenConnection");
}

std::int32_t TVARNIK_FBH21::CLOSE_CONNECTION() {
  device::TFiscalDevice& d = dm_->FiscalDevice1;
  try {
    if (d.CommunicationType() == device::TCommunicationType::ct_RS232 && d.RS232().Active())
      d.RS232().closeConnection();
    else if (d.CommunicationType() == device::TCommunicationType::ct_TCPIP && d.TCPIP().Active())
      d.TCPIP().closeConnection();
  } catch (...) {
    return codes::kGeneral;
  }
  TComServer_GlobalSettings& s = dm_->settings();
  s.Connected.toDevice = false;
  fireIf(s.EventsMode.active_OnAfterCloseConnection && !fOpenConnectionProcess, "OnAfterCloseConnection");
  return 0;
}

std::int32_t TVARNIK_FBH21::prepare_Engine() {
  fModel = TDeviceModel::mc_Unknown;
  try {
    device::TFiscalDevice& d = dm_->FiscalDevice1;
    TComServer_GlobalSettings& s = dm_->settings();
    d.set_Misc(&dm_->FDMisc1);
    d.set_errContainer(&dm_->ErrContainer1);
    const ModelRow* row = modelRow(s.Model_Index);
    if (row == nullptr) return codes::kUnknownModel;
    if (!select_Model(row->index)) return codes::kGeneral;
    d.delimitersList.Clear();
    d.add_DefaultDelimiters();
    d.dd().i90().set_getAfterConnect(false);
    d.set_ocoecModeOn(false);
    if (s.TransportProtocol == TTransportProtocol::ctc_RS232) {
      d.set_CommunicationType(device::TCommunicationType::ct_RS232);
      set_RS232(s.ComPort, s.BaudRate);
    } else if (s.TransportProtocol == TTransportProtocol::ctc_TCPIP) {
      d.set_CommunicationType(device::TCommunicationType::ct_TCPIP);
      if (s.TCPIP_Port >= 0 && s.TCPIP_Port <= 0xFFFF)
        set_TCPIP(s.TCPIP_Address, static_cast<std::uint16_t>(s.TCPIP_Port));
    }
    return 0;
  } catch (...) {
    return codes::kGeneral;
  }
}

bool TVARNIK_FBH21::select_Model(TDeviceModel model) {
  const ModelRow* row = modelRow(model);
  if (row == nullptr) return false;
  try {
    device::TFBA_Model& component = row->component(*dm_);
    // The set-up runs when the device component is linked and once more after it.
    const bool linked = component.set_fCore(&dm_->FiscalDevice1);
    return component.init_fCore() && linked;
  } catch (...) {
    return false;
  }
}

std::int32_t TVARNIK_FBH21::open_Port() {
  device::TFiscalDevice& d = dm_->FiscalDevice1;
  const TComServer_GlobalSettings& s = dm_->settings();
  fPortFailure.clear();
  device::TConnector* tried = nullptr;
  const std::int32_t result = [&]() -> std::int32_t {
    try {
      switch (s.TransportProtocol) {
        case TTransportProtocol::ctc_RS232:
          d.set_CommunicationType(device::TCommunicationType::ct_RS232);
          d.RS232().set_baudRate(s.BaudRate);
          d.RS232().set_port(s.ComPort);
          tried = &d.RS232();
          return d.RS232().openConnection();
        case TTransportProtocol::ctc_TCPIP:
          d.set_CommunicationType(device::TCommunicationType::ct_TCPIP);
          // A port the settings file holds outside 0..65535 is not cut to another port.
          if (s.TCPIP_Port < 0 || s.TCPIP_Port > 0xFFFF) {
            fPortFailure = "TCPIP_Port " + std::to_string(s.TCPIP_Port) + " is outside 0..65535";
            return codes::kNotConnected;
          }
          d.TCPIP().set_Address(s.TCPIP_Address);
          d.TCPIP().set_port(static_cast<std::uint16_t>(s.TCPIP_Port));
          tried = &d.TCPIP();
          return d.TCPIP().openConnection();
        default:
          return codes::kBadTransport;
      }
    } catch (...) {
      // The connectors raise when opening fails while their error container is in raise mode.
      return codes::kNotConnected;
    }
  }();
  if (result != 0 && tried != nullptr) fPortFailure = tried->openFailure();
  return result;
}

std::int32_t TVARNIK_FBH21::connect_Device() {
  std::int32_t result = codes::kNotConnected;
  try {
    bool opened = false;
    for (int attempt = 0; attempt < kOpenAttempts && !opened; ++attempt) {
      result = open_Port();
      opened = result == 0;
      if (!opened) dm_->FDMisc2.sleep_ForMSec(kAttemptPauseMs);
    }
    if (opened) {
      dm_->FDMisc2.sleep_ForMSec(kSettlePauseMs);
      result = read_Status();
      if (result == 0) {
        reset_Values90Sharp();
        result = read_DeviceInfo();
      }
      if (result == 0) {
        TComServer_GlobalSettings& s = dm_->settings();
        s.Connected.toDevice = true;
        detect_Model();
        if (const ModelRow* row = modelRow(fModel)) {
          f_ValuesOf90Sharp.DTP = row->dtp;
        } else {
          s.Connected.toDevice = false;
          result = codes::kUnknownModel;
        }
      }
    }
  } catch (...) {
    result = codes::kGeneral;
  }
  errors().set_LastErrorCode(result);
  return result;
}

void TVARNIK_FBH21::detect_Model() {
  std::vector<std::u16string> names;
  for (const ModelRow& row : kModels) names.emplace_back(row.deviceName);
  const int i = common::TFDMisc::StrToCase_FullMatch(f_ValuesOf90Sharp.NNNNNN, names);
  fModel = i >= 0 ? kModels[static_cast<std::size_t>(i)].index : TDeviceModel::mc_Unknown;
}

std::int32_t TVARNIK_FBH21::read_Status() {
  try {
    fInputWStr.clear();
    fOutputWStr.clear();
    fCmd = kStatusCommand;
    fInputWStr = common::TFDMisc::prepare_InputForSpecialSymbols(fInputWStr);
    std::int32_t code = 0;
    return run_Command(kStatusCommand, fInputWStr, code, fOutputWStr) ? 0 : errors().LastErrorCode();
  } catch (...) {
    return codes::kGeneral;
  }
}

std::int32_t TVARNIK_FBH21::read_DeviceInfo() {
  fValuesOf90 = device::T90{};
  try {
    device::TFiscalDevice& d = dm_->FiscalDevice1;
    const bool newer = packetFormat() == device::TPacketFormat::protocol_Type2;
    fInputWStr = newer ? u"1\t" : u"1";
    if (!newer && !d.delimitersList.contains(u" ")) d.delimitersList.Add(u" ");
    fOutputWStr.clear();
    fCmd = kInfoCommand;
    fInputWStr = common::TFDMisc::prepare_InputForSpecialSymbols(fInputWStr);
    std::int32_t code = 0;
    if (!run_Command(kInfoCommand, fInputWStr, code, fOutputWStr)) return errors().LastErrorCode();
    // The newer format's first field is the device's error code.
    const int first = newer ? 1 : 0;
    const auto field = [&](int i) {
      return first + i < d.answerFieldsList.Count() ? d.answerFieldsList[first + i] : std::u16string();
    };
    device::T90& v = fValuesOf90;
    v.deviceName = field(0);
    v.firmwareRevision = field(1);
    v.firmwareDate = field(2);
    v.firmwareTime = field(3);
    v.checkSum = field(4);
    v.softwareSwitches = field(5);
    v.serialNumber = field(6);
    v.fiscalMemoryNumber = field(7);
    f_ValuesOf90Sharp.NNNNNN = v.deviceName;
    f_ValuesOf90Sharp.SN = v.serialNumber;
    return 0;
  } catch (...) {
    return codes::kGeneral;
  }
}

// ---------------------------------------------------------------------------------------
// Commands

bool TVARNIK_FBH21::run_Command(std::uint16_t command, const std::u16string& input, std::int32_t& code,
                                std::u16string& output) {
  try {
    if (!dm_->FiscalDevice1.customCommand(command, input, output) || check_LogicalError(command)) {
      code = errors().LastErrorCode();
      return false;
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool TVARNIK_FBH21::check_LogicalError(std::int32_t command) {
  device::TFiscalDevice& d = dm_->FiscalDevice1;
  bool error = false;
  if (packetFormat() == device::TPacketFormat::protocol_Type2) {
    if (d.answerFieldsList.empty()) {
      fLogicalError = codes::kOutputMissing;
      error = true;
    } else if (const auto deviceCode = device::parseInt32(d.answerFieldsList[0])) {
      fLogicalError = *deviceCode;
      error = fLogicalError != 0;
    } else {
      // The device information of older firmware starts with the name, not with a code.
      fLogicalError = command == kInfoCommand ? 0 : codes::kGeneral;
      error = fLogicalError != 0;
    }
  }
  errors().set_LastErrorCode(fLogicalError);
  return error;
}

const std::u16string& TVARNIK_FBH21::prepare_Input(std::u16string_view text) {
  fInputWStr = server::prepare_Input(text, packetFormat());
  return fInputWStr;
}

std::int32_t TVARNIK_FBH21::execute_Command_01(std::int32_t command, std::u16string input_Value,
                                               std::u16string& output_Value) {
  if (!dm_->settings().Connected.toDevice) {
    errors().set_LastErrorCode(codes::kNotConnected);
    return codes::kNotConnected;
  }
  std::int32_t result = codes::kIoFailed;
  if (command < 0 || command > kMaxCommand) {
    // The frame cannot carry it, like oversized data; never cut to 16 bits: that would send
    // another command.
    result = codes::kInvalidParameter;
  } else if (transportOpen()) {
    try {
      fCmd = command;
      const std::u16string& input = prepare_Input(input_Value);
      if (!dm_->FiscalDevice1.customCommand(static_cast<std::uint16_t>(command), input, output_Value) ||
          check_LogicalError(command))
        result = errors().LastErrorCode();
      else
        result = 0;
      fOutputWStr = output_Value;
    } catch (...) {
      result = codes::kGeneral;
    }
  }
  // The code returned is the last error, so OnError carries its own text.
  if (result != 0) failWith(result);
  return result;
}

std::u16string TVARNIK_FBH21::execute_Command_02(std::int32_t command, std::u16string input_Value) {
  std::u16string answer;
  errors().set_LastErrorCode(codes::kGeneral);
  if (!dm_->settings().Connected.toDevice) {
    errors().set_LastErrorCode(codes::kNotConnected);
    return answer;
  }
  if (command < 0 || command > kMaxCommand) {
    failWith(codes::kInvalidParameter);
    return answer;
  }
  errors().set_LastErrorCode(codes::kIoFailed);
  if (transportOpen()) {
    try {
      fCmd = command;
      const std::u16string& input = prepare_Input(input_Value);
      std::u16string output;
      const bool exchanged = dm_->FiscalDevice1.customCommand(static_cast<std::uint16_t>(command), input, output);
      answer = output;
      if (exchanged && !check_LogicalError(command)) errors().set_LastErrorCode(0);
      fOutputWStr = answer;
    } catch (...) {
      answer.clear();
    }
  }
  if (errors().LastErrorCode() != 0) report_Error(errors().LastErrorCode(), errors().LastErrorMessage());
  return answer;
}

// ---------------------------------------------------------------------------------------
// Scripts

std::int32_t TVARNIK_FBH21::execute_Script(std::u16string input_Value) {
  if (!dm_->settings().Connected.toDevice) {
    errors().set_LastErrorCode(codes::kNotConnected);
    return codes::kNotConnected;
  }
  std::int32_t result = codes::kIoFailed;
  try {
    fOutputWStr.clear();
    device::TScriptEngine& engine = dm_->ScriptEngine1;
    engine.set_interruptExecution(false);
    if (transportOpen()) {
      log_Tracking(input_Value);
      std::size_t rows = 0;
      std::optional<std::int32_t> lastCommand;
      const std::u16string script = prepare_Script(input_Value, packetFormat(), rows, lastCommand);
      if (lastCommand) fCmd = *lastCommand;
      if (rows == 0) {
        result = codes::kEmptyScript;
      } else {
        engine.set_stopOnError(true);
        engine.set_interruptExecution(false);
        // An object that is ending starts no run (the flag is read after the engine's own is
        // cleared, so a cancel in between still stops the run).
        if (cancelRequested()) engine.set_interruptExecution(true);
        engine.set_trimLine_BeforeExecution(true);
        engine.execute_Scrypt(script);
        switch (engine.engineStatus()) {
          case device::TEngineStatus::es_Stopped:
            result = codes::kInterrupted;
            break;
          case device::TEngineStatus::es_SuccesfullyFinished:
            result = 0;
            break;
          // A run that did not finish never counts as a success.
          default:
            result = errors().LastErrorCode() != 0 ? errors().LastErrorCode() : codes::kGeneral;
            break;
        }
      }
    }
  } catch (...) {
    result = codes::kGeneral;
  }
  errors().set_LastErrorCode(result);
  if (result != 0) report_Error(result, errors().LastErrorMessage());
  return result;
}

// Runs on the bus thread while a script may be running on the apartment: the engine's flag
// is atomic, and the engine looks at it before the next row and during its pauses.
void TVARNIK_FBH21::cancel_Loop() {
  if (dm_) dm_->ScriptEngine1.set_interruptExecution(true);
}

// The object is ending: the running script stops as with cancel_Loop, and no later one runs;
// the exchange under way ends at once, whatever its time-outs, with -33010, and no later one
// waits. The data module is made with the object and goes with it, so it is there.
void TVARNIK_FBH21::cancelRunning() noexcept {
  fCancelLoop = true;
  cancel_Loop();
  if (dm_) dm_->FiscalDevice1.endExchanges();
}

}  // namespace varnik::server
