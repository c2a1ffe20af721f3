// VARNIK_FBH21: the settings members. Most work on the data module's settings record, some
// on the connectors; the members that save the settings file report a failed save with
// OnError, and every change that succeeds is announced with OnAfterChangeSettings and the
// member's index.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "common/utility/guarded.hpp"
#include "platform/clock.hpp"
#include "platform/file_io.hpp"
#include "platform/format_settings.hpp"
#include "platform/text.hpp"
#include "server/fbh21_tracking_log.hpp"
#include "server/varnik_fbh21.hpp"

namespace varnik::server {

namespace {

namespace codes = common::result_codes;

// The indexes of OnAfterChangeSettings.
namespace index {
constexpr std::int32_t kTrackingFileName = 0;
constexpr std::int32_t kTracking = 1;
constexpr std::int32_t kTrackingPath = 3;
constexpr std::int32_t kTrackingRowLimit = 4;
constexpr std::int32_t kTransportType = 5;
constexpr std::int32_t kReadTimeOut = 7;
constexpr std::int32_t kExitByReadTimeOut = 8;
constexpr std::int32_t kRS232 = 9;
constexpr std::int32_t kRS232Timeouts = 10;
constexpr std::int32_t kTCPIP = 11;
constexpr std::int32_t kSetDCB = 14;
constexpr std::int32_t kDTRToFalse = 15;
constexpr std::int32_t kRTSToFalse = 16;
constexpr std::int32_t kScriptEvents = 19;
constexpr std::int32_t kFirstProgressEvents = 20;
constexpr std::int32_t kSecondProgressEvents = 21;
constexpr std::int32_t kCommunicationEvents = 22;
constexpr std::int32_t kBehaviorOnOpenClose = 26;
}  // namespace index

constexpr std::array<std::int32_t, 14> kBaudRates{110,   300,   600,   1200,  2400,   4800,   9600,
                                                  14400, 19200, 38400, 57600, 115200, 128000, 256000};
constexpr std::int32_t kDefaultBaudRate = 115200;
constexpr std::int32_t kMinRowLimit = 100;
constexpr std::int32_t kMaxRowLimit = 5000;
constexpr std::uint32_t kMinReadTimeOutMs = 1000;

bool exists(const std::u16string& path, bool folder) {
  struct stat st {};
  return ::stat(platform::toUtf8(path).c_str(), &st) == 0 && (!folder || S_ISDIR(st.st_mode));
}

// Writes a file with one line and deletes it again: 0, or -43011 when either fails. The file
// is a fresh one of that name, never an existing file and never the target of a link; the
// line is judged once it has reached the disk, so a full disk or a size limit fails here.
std::int32_t writeTest(const std::u16string& path) {
  try {
    const std::string file = platform::toUtf8(path);
    platform::UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644));
    if (!fd) return codes::kFolderAccess;
    const std::string line = "Created at " + platform::toUtf8(platform::dateTimeToStr(platform::localNow())) + "\r\n";
    bool written = platform::writeAll(fd.get(), line) && ::fsync(fd.get()) == 0;
    if (!fd.close()) written = false;
    const bool removed = ::unlink(file.c_str()) == 0;
    return written && removed ? 0 : codes::kFolderAccess;
  } catch (...) {
    return codes::kFolderAccess;
  }
}

}  // namespace

void TVARNIK_FBH21::fire_OnAfterChangeSettings(std::int32_t settingsIndex, bool evenWhileOpening) {
  if (fOpenConnectionProcess && !evenWhileOpening) return;
  fireIf(dm_->settings().EventsMode.active_OnAfterSettingsChange, "OnAfterChangeSettings", {settingsIndex});
}

std::int32_t TVARNIK_FBH21::announce(std::int32_t result, std::int32_t settingsIndex, std::u16string_view failureLine) {
  if (result == 0) {
    fire_OnAfterChangeSettings(settingsIndex);
    return result;
  }
  // The failure's own code, so the message names it.
  if (errors().LastErrorCode() != result) errors().set_LastErrorCode(result);
  fireIf(dm_->settings().EventsMode.active_OnError, "OnError",
         {result, std::u16string(failureLine) + u"\r\nLast error code: " + errors().LastErrorMessage()});
  return result;
}

std::int32_t TVARNIK_FBH21::saveOrRestore(const TComServer_GlobalSettings& before) {
  const std::int32_t result = dm_->save_Settings();
  // The file keeps the old values, so the object does as well.
  if (result != 0) dm_->settings() = before;
  return result;
}

std::int32_t TVARNIK_FBH21::saveAndAnnounce(const TComServer_GlobalSettings& before, std::int32_t settingsIndex,
                                            std::u16string_view failureLine) {
  return announce(saveOrRestore(before), settingsIndex, failureLine);
}

// ---------------------------------------------------------------------------------------
// Transport

std::int32_t TVARNIK_FBH21::set_TransportType(TTransportProtocol Value) {
  TComServer_GlobalSettings& s = dm_->settings();
  if (s.Connected.toDevice) {
    errors().set_LastErrorCode(codes::kConnectedCannotChange);
    return codes::kGeneral;
  }
  device::TCommunicationType type;
  if (Value == TTransportProtocol::ctc_RS232)
    type = device::TCommunicationType::ct_RS232;
  else if (Value == TTransportProtocol::ctc_TCPIP)
    type = device::TCommunicationType::ct_TCPIP;
  else
    return codes::kGeneral;
  s.TransportProtocol = Value;
  dm_->FiscalDevice1.set_CommunicationType(type);
  fire_OnAfterChangeSettings(index::kTransportType);
  return 0;
}

std::int32_t TVARNIK_FBH21::set_RS232(std::int32_t ComPort, std::int32_t BaudRate) {
  TComServer_GlobalSettings& s = dm_->settings();
  if (s.Connected.toDevice) return codes::kConnectedCannotChange;
  device::TRS232Connector& rs232 = dm_->FiscalDevice1.RS232();
  const bool accepted = std::find(kBaudRates.begin(), kBaudRates.end(), BaudRate) != kBaudRates.end();
  rs232.set_baudRate(accepted ? BaudRate : kDefaultBaudRate);
  rs232.set_port(ComPort > 0 ? ComPort : 1);
  // The settings keep the values as given.
  s.TransportProtocol = TTransportProtocol::ctc_RS232;
  s.ComPort = ComPort;
  s.BaudRate = BaudRate;
  fire_OnAfterChangeSettings(index::kRS232);
  return 0;
}

std::int32_t TVARNIK_FBH21::set_TCPIP(std::u16string IPAddress, std::uint16_t Port) {
  device::TFiscalDevice& d = dm_->FiscalDevice1;
  if (d.RS232().Active() || d.TCPIP().Active()) return codes::kConnectedCannotChange;
  // The address goes into the settings file: a line break in it would add lines of its own.
  if (platform::holdsControlCharacter(IPAddress)) {
    errors().set_LastErrorCode(codes::kInvalidParameter);
    return codes::kInvalidParameter;
  }
  try {
    d.TCPIP().set_Address(IPAddress);
    d.TCPIP().set_port(Port);
    d.set_CommunicationType(device::TCommunicationType::ct_TCPIP);
    TComServer_GlobalSettings& s = dm_->settings();
    s.TransportProtocol = TTransportProtocol::ctc_TCPIP;
    s.TCPIP_Address = IPAddress;
    s.TCPIP_Port = Port;
  } catch (...) {
    return codes::kGeneral;
  }
  fire_OnAfterChangeSettings(index::kTCPIP);
  return 0;
}

std::int32_t TVARNIK_FBH21::set_RS232_Timeouts(std::uint32_t ReadIntervalTimeout,
                                               std::uint32_t ReadTotalTimeoutMultiplier,
                                               std::uint32_t ReadTotalTimeoutConstant,
                                               std::uint32_t WriteTotalTimeoutMultiplier,
                                               std::uint32_t WriteTotalTimeoutConstant) {
  std::int32_t result = codes::kGeneral;
  try {
    result = dm_->FiscalDevice1.RS232().set_TimeoutValues(ReadIntervalTimeout, ReadTotalTimeoutMultiplier,
                                                          ReadTotalTimeoutConstant, WriteTotalTimeoutMultiplier,
                                                          WriteTotalTimeoutConstant);
  } catch (...) {
    // A closed port raises while the error container is in raise mode.
    result = codes::kGeneral;
  }
  if (result == 0) fire_OnAfterChangeSettings(index::kRS232Timeouts);
  return result;
}

// ---------------------------------------------------------------------------------------
// Tracking log

bool TVARNIK_FBH21::adoptable(const std::u16string& file) {
  return trackingFileAdoptable(platform::toUtf8(file), dm_->FiscalDevice1.dd().CodePage());
}

// The file the object already logs to needs no second look: a script entry in it would
// otherwise make the log refuse its own file.
bool TVARNIK_FBH21::isCurrentLog(const TTrackingMode& t, const std::u16string& file) {
  return file == t.Path + t.FileName;
}

std::int32_t TVARNIK_FBH21::set_TrackingMode(bool Value) {
  const TComServer_GlobalSettings before = dm_->settings();
  dm_->settings().Tracking_Mode.Engaged = Value;
  return saveAndAnnounce(before, index::kTracking,
                         u"The program can't save to file the value of field \"Tracking_Mode.Engaged\".");
}

std::int32_t TVARNIK_FBH21::set_TrackingMode_Path(std::u16string Value) {
  constexpr std::u16string_view kFailure = u"The program can't save to file the value of field \"Tracking_Mode.Path\".";
  const std::u16string folder = common::TFDMisc::checkForPathDelimiter(common::detail::trim(Value));
  // The folder goes into the settings file, where a line break would add lines of its own.
  if (platform::holdsControlCharacter(folder) || !exists(folder, true))
    return announce(codes::kNoFolder, index::kTrackingPath, kFailure);
  // The folder and the file name point at the file the log will take: another program's file
  // is refused, and a folder where the log cannot be written as well.
  const TTrackingMode& t = dm_->settings().Tracking_Mode;
  const std::u16string file = folder + t.FileName;
  if (!isCurrentLog(t, file)) {
    if (!adoptable(file)) return announce(codes::kNoFolder, index::kTrackingPath, kFailure);
    if (!exists(file, false))
      if (const std::int32_t test = writeTest(file); test != 0) return announce(test, index::kTrackingPath, kFailure);
  }
  const TComServer_GlobalSettings before = dm_->settings();
  dm_->settings().Tracking_Mode.Path = folder;
  return saveAndAnnounce(before, index::kTrackingPath, kFailure);
}

std::int32_t TVARNIK_FBH21::set_TrackingMode_FileName(std::u16string Value) {
  constexpr std::u16string_view kFailure =
      u"The program can't save to file the value of field \"Tracking_Mode.FileName\".";
  std::u16string name(common::detail::trim(Value));
  // A bare name only: the log is rewritten in place, so a path would let a client replace a
  // file outside the tracking folder. The name goes into the settings file as well, where a
  // line break would add lines of its own.
  if (name.empty() || name == u"." || name == u".." || name.find_first_of(u"/\\") != std::u16string::npos ||
      platform::holdsControlCharacter(name))
    return announce(codes::kBadFileName, index::kTrackingFileName, kFailure);
  if (name.find(u'.') == std::u16string::npos) name += u".txt";
  const TComServer_GlobalSettings before = dm_->settings();
  TTrackingMode& t = dm_->settings().Tracking_Mode;
  // A refused name leaves the one before.
  const auto refuse = [&](std::int32_t code) {
    t.FileName = before.Tracking_Mode.FileName;
    return announce(code, index::kTrackingFileName, kFailure);
  };
  t.FileName = name;
  if (!exists(t.Path, true)) return refuse(codes::kNoFolder);
  if (exists(t.Path + name, false)) {
    // Another program's file is not the log's to cut.
    if (!isCurrentLog(before.Tracking_Mode, t.Path + name) && !adoptable(t.Path + name))
      return refuse(codes::kBadFileName);
    // An existing log takes the new name at the next save.
    return announce(0, index::kTrackingFileName, kFailure);
  }
  if (const std::int32_t test = writeTest(t.Path + name); test != 0) return refuse(test);
  return saveAndAnnounce(before, index::kTrackingFileName, kFailure);
}

std::int32_t TVARNIK_FBH21::set_TrackingMode_RowLimit(std::int32_t Value) {
  const TComServer_GlobalSettings before = dm_->settings();
  dm_->settings().Tracking_Mode.RowLimit = std::clamp(Value, kMinRowLimit, kMaxRowLimit);
  return saveAndAnnounce(before, index::kTrackingRowLimit,
                         u"The program can't save to file the value of field \"Tracking_Mode.RowLimit\".");
}

// ---------------------------------------------------------------------------------------
// Event switches and behaviour

namespace {

std::u16string groupFailure(std::u16string_view method) {
  return u"The program can't save to file the value of fields for method \"" + std::u16string(method) + u"\".";
}

}  // namespace

std::int32_t TVARNIK_FBH21::set_EventGroup(std::initializer_list<EventSwitch> switches, bool save,
                                           std::int32_t settingsIndex, std::u16string_view method) {
  const TComServer_GlobalSettings before = dm_->settings();
  TEventsMode& e = dm_->settings().EventsMode;
  for (const EventSwitch& s : switches) e.*s.field = s.value;
  return announce(save ? saveOrRestore(before) : 0, settingsIndex, groupFailure(method));
}

std::int32_t TVARNIK_FBH21::set_ScriptEvents(bool active_OnBeforeScriptExecute, bool active_OnScriptRowExecute,
                                             bool active_OnAfterScriptExecute, bool save_ToSettings) {
  return set_EventGroup({{&TEventsMode::active_OnBeforeScriptExecute, active_OnBeforeScriptExecute},
                         {&TEventsMode::active_OnScriptRowExecute, active_OnScriptRowExecute},
                         {&TEventsMode::active_OnAfterScriptExecute, active_OnAfterScriptExecute}},
                        save_ToSettings, index::kScriptEvents, u"set_ScriptEvents");
}

std::int32_t TVARNIK_FBH21::set_FirstProgressEvents(bool active_OnFirstProgress_Init, bool active_OnFirstProgress_Loop,
                                                    bool active_OnFirstProgress_Complete, bool save_ToSettings) {
  return set_EventGroup({{&TEventsMode::active_OnFirstProgress_Init, active_OnFirstProgress_Init},
                         {&TEventsMode::active_OnFirstProgress_Loop, active_OnFirstProgress_Loop},
                         {&TEventsMode::active_OnFirstProgress_Complete, active_OnFirstProgress_Complete}},
                        save_ToSettings, index::kFirstProgressEvents, u"set_FirstProgressEvents");
}

std::int32_t TVARNIK_FBH21::set_SecondProgressEvents(bool active_OnSecondProgress_Init,
                                                     bool active_OnSecondProgress_Loop,
                                                     bool active_OnSecondProgress_Complete, bool save_ToSettings) {
  return set_EventGroup({{&TEventsMode::active_OnSecondProgress_Init, active_OnSecondProgress_Init},
                         {&TEventsMode::active_OnSecondProgress_Loop, active_OnSecondProgress_Loop},
                         {&TEventsMode::active_OnSecondProgress_Complete, active_OnSecondProgress_Complete}},
                        save_ToSettings, index::kSecondProgressEvents, u"set_SecondProgressEvents");
}

std::int32_t TVARNIK_FBH21::set_CommunicationEvents(bool active_OnSendCommand, bool active_OnWait,
                                                    bool active_OnReceiveAnswer, bool active_OnStatusChange,
                                                    bool active_OnError, bool save_ToSettings) {
  return set_EventGroup({{&TEventsMode::active_OnSendCommand, active_OnSendCommand},
                         {&TEventsMode::active_OnWait, active_OnWait},
                         {&TEventsMode::active_OnReceiveAnswer, active_OnReceiveAnswer},
                         {&TEventsMode::active_OnStatusChange, active_OnStatusChange},
                         {&TEventsMode::active_OnError, active_OnError}},
                        save_ToSettings, index::kCommunicationEvents, u"set_CommunicationEvents");
}

std::int32_t TVARNIK_FBH21::set_BehaviorOnOpenClose(bool register_ActiveObjectOnStart,
                                                    bool save_Settings_AfterOpenConnection,
                                                    bool active_EventOnAfterOpenConnection,
                                                    bool active_EventOnAfterCloseConnection,
                                                    bool active_EventOnAfterSettingsChange) {
  const TComServer_GlobalSettings before = dm_->settings();
  TComServer_GlobalSettings& s = dm_->settings();
  s.RegisterActiveObject_OnStart = register_ActiveObjectOnStart;
  s.SaveSettings_AfterOpenConnection = save_Settings_AfterOpenConnection;
  s.EventsMode.active_OnAfterOpenConnection = active_EventOnAfterOpenConnection;
  s.EventsMode.active_OnAfterCloseConnection = active_EventOnAfterCloseConnection;
  s.EventsMode.active_OnAfterSettingsChange = active_EventOnAfterSettingsChange;
  // The member's message names it as the method of the opening and closing events.
  return saveAndAnnounce(before, index::kBehaviorOnOpenClose, groupFailure(u"set_OpenCloseEvents"));
}

bool TVARNIK_FBH21::register_ActiveObject_OnStart() { return dm_->settings().RegisterActiveObject_OnStart; }
bool TVARNIK_FBH21::save_SettingsAfterOpenConnection() { return dm_->settings().SaveSettings_AfterOpenConnection; }

// ---------------------------------------------------------------------------------------
// Connector properties

namespace {

// The connector of the configured transport, or nullptr for any other transport.
device::TConnector* configuredConnector(Tdm& dm) {
  switch (dm.settings().TransportProtocol) {
    case TTransportProtocol::ctc_RS232:
      return &dm.FiscalDevice1.RS232();
    case TTransportProtocol::ctc_TCPIP:
      return &dm.FiscalDevice1.TCPIP();
    default:
      return nullptr;
  }
}

}  // namespace

namespace {

// One switch of the RS-232 connector's opening: its reading, its writing and the index its
// change is announced under; in the order of TVARNIK_FBH21::OnOpenSwitch.
struct OnOpenSwitchRow {
  bool (device::TRS232Connector::*get)() const;
  void (device::TRS232Connector::*set)(bool);
  std::int32_t settingsIndex;
};

using R = device::TRS232Connector;
constexpr OnOpenSwitchRow kOnOpenSwitches[] = {
    {&R::setDCBInOpenMethod, &R::set_setDCBInOpenMethod, index::kSetDCB},
    {&R::setDTRToFalseInOpenComPort, &R::set_setDTRToFalseInOpenComPort, index::kDTRToFalse},
    {&R::setRTSToFalseInOpenComPort, &R::set_setRTSToFalseInOpenComPort, index::kRTSToFalse},
};

const OnOpenSwitchRow& rowOf(TVARNIK_FBH21::OnOpenSwitch which) {
  return kOnOpenSwitches[static_cast<std::size_t>(which)];
}

}  // namespace

bool TVARNIK_FBH21::onOpenSwitch(OnOpenSwitch which) { return (dm_->FiscalDevice1.RS232().*rowOf(which).get)(); }
void TVARNIK_FBH21::put_onOpenSwitch(OnOpenSwitch which, bool Value) {
  const OnOpenSwitchRow& row = rowOf(which);
  (dm_->FiscalDevice1.RS232().*row.set)(Value);
  fire_OnAfterChangeSettings(row.settingsIndex, true);
}

bool TVARNIK_FBH21::exit_ByReadTimeOutIsOn() {
  const device::TConnector* c = configuredConnector(*dm_);
  return c != nullptr ? c->exitByTime() : true;
}
void TVARNIK_FBH21::put_exit_ByReadTimeOutIsOn(bool Value) {
  device::TConnector* c = configuredConnector(*dm_);
  if (c == nullptr) return;
  c->set_exitByTime(Value);
  try {
    fire_OnAfterChangeSettings(index::kExitByReadTimeOut, true);
  } catch (...) {
  }
}

std::uint16_t TVARNIK_FBH21::read_TimeOutValue() {
  const device::TConnector* c = configuredConnector(*dm_);
  return static_cast<std::uint16_t>(c != nullptr ? c->exitByTimeValue() : kMinReadTimeOutMs);
}
void TVARNIK_FBH21::put_read_TimeOutValue(std::uint16_t Value) {
  device::TConnector* c = configuredConnector(*dm_);
  if (c == nullptr) return;
  c->set_exitByTimeValue(std::max<std::uint32_t>(Value, kMinReadTimeOutMs));
  try {
    fire_OnAfterChangeSettings(index::kReadTimeOut, true);
  } catch (...) {
  }
}

bool TVARNIK_FBH21::checkDeviceStatusOnCheckConnection() { return dm_->settings().CheckDeviceStatusOnCheckConnection; }
void TVARNIK_FBH21::put_checkDeviceStatusOnCheckConnection(bool Value) {
  dm_->settings().CheckDeviceStatusOnCheckConnection = Value;
}

// ---------------------------------------------------------------------------------------
// Settings read back

std::int32_t TVARNIK_FBH21::rs232_ComPort() {
  return dm_->settings().Connected.toDevice ? dm_->FiscalDevice1.RS232().port() : dm_->settings().ComPort;
}

std::int32_t TVARNIK_FBH21::rs232_BaudRate() {
  return dm_->settings().Connected.toDevice ? dm_->FiscalDevice1.RS232().baudRate() : dm_->settings().BaudRate;
}

std::u16string TVARNIK_FBH21::tcpip_Address() {
  return dm_->settings().Connected.toDevice ? dm_->FiscalDevice1.TCPIP().Address() : dm_->settings().TCPIP_Address;
}

std::int32_t TVARNIK_FBH21::tcpip_Port() {
  return dm_->settings().Connected.toDevice ? dm_->FiscalDevice1.TCPIP().port() : dm_->settings().TCPIP_Port;
}

bool TVARNIK_FBH21::trackingMode() { return dm_->settings().Tracking_Mode.Engaged; }
std::u16string TVARNIK_FBH21::trackingMode_Path() { return dm_->settings().Tracking_Mode.Path; }
std::u16string TVARNIK_FBH21::trackingMode_FileName() { return dm_->settings().Tracking_Mode.FileName; }
std::int32_t TVARNIK_FBH21::trackingMode_RowLimit() { return dm_->settings().Tracking_Mode.RowLimit; }

TTransportProtocol TVARNIK_FBH21::protocol_TransportType() {
  TComServer_GlobalSettings& s = dm_->settings();
  if (s.Connected.toDevice)
    s.TransportProtocol = dm_->FiscalDevice1.CommunicationType() == device::TCommunicationType::ct_TCPIP
                              ? TTransportProtocol::ctc_TCPIP
                              : TTransportProtocol::ctc_RS232;
  return s.TransportProtocol;
}

namespace {

// One of the RS-232 connector's time-outs.
template <std::uint32_t platform::CommTimeouts::*Field>
std::uint32_t timeout(TVARNIK_FBH21& o) {
  return o.dm()->FiscalDevice1.RS232().commTimeouts().*Field;
}

}  // namespace

std::uint32_t TVARNIK_FBH21::rs232_ReadIntervalTimeout() {
  return timeout<&platform::CommTimeouts::ReadIntervalTimeout>(*this);
}
std::uint32_t TVARNIK_FBH21::rs232_ReadTotalTimeoutMultiplier() {
  return timeout<&platform::CommTimeouts::ReadTotalTimeoutMultiplier>(*this);
}
std::uint32_t TVARNIK_FBH21::rs232_ReadTotalTimeoutConstant() {
  return timeout<&platform::CommTimeouts::ReadTotalTimeoutConstant>(*this);
}
std::uint32_t TVARNIK_FBH21::rs232_WriteTotalTimeoutMultiplier() {
  return timeout<&platform::CommTimeouts::WriteTotalTimeoutMultiplier>(*this);
}
std::uint32_t TVARNIK_FBH21::rs232_WriteTotalTimeoutConstant() {
  return timeout<&platform::CommTimeouts::WriteTotalTimeoutConstant>(*this);
}

}  // namespace varnik::server
