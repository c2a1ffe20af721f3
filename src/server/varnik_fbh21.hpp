// The current automation class VARNIK_FBH21: one object drives one device through its own
// data module, on its own apartment. The object's members are rows of its member table
// (dispatchTable), its events rows of its event table (eventTable); a new member is a new
// member function and a new row.
//
// The members live in the sources by subject: the object's life, its events, its error
// report and tracking log (varnik_fbh21.cpp, fbh21_events.cpp), connection and commands
// (fbh21_connection.cpp), settings (fbh21_settings.cpp), status and device properties
// (fbh21_status.cpp), system information and helpers (fbh21_helpers.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/automation/object.hpp"
#include "server/data_module.hpp"

namespace varnik::server {

enum class TDeviceTypes : std::int32_t { dtc_Unknown = 0, dtc_ECR = 1, dtc_FiscalPrinter = 2 };
enum class TPackagedMessageType : std::int32_t { pmt_Unknown = 0, pmt_01 = 1, pmt_02 = 2 };

class TVARNIK_FBH21 : public platform::automation::AutomationObject {
 public:
  // Initialize: runs on the object's apartment when a client creates the object.
  explicit TVARNIK_FBH21(platform::automation::ObjectHost& host);
  // The data module goes with the object: its port is closed and its settings saved.
  ~TVARNIK_FBH21() override;

  static const platform::automation::Interface& dispatchTable();
  static const platform::automation::EventInterface& eventTable();
  const platform::automation::Interface& dispatchInterface() const override { return dispatchTable(); }
  const platform::automation::EventInterface* eventInterface() const override { return &eventTable(); }
  // A text of a member's reply held U+0000 and was cut there: OnError with the code; the
  // member's result and lastError_Code stay as the member made them.
  void textCut(std::int32_t code) override;
  // The data module holds every component the members need as a member of its own, so the
  // members can run whenever it exists; it is made with the object and goes with it.
  bool membersReady() const override { return dm_ != nullptr; }

  // ---- connection and commands
  std::int32_t open_Connection();
  std::int32_t CLOSE_CONNECTION();
  std::int32_t execute_Command_01(std::int32_t command, std::u16string input_Value, std::u16string& output_Value);
  std::u16string execute_Command_02(std::int32_t command, std::u16string input_Value);
  std::int32_t execute_Script(std::u16string input_Value);
  // Immediate: runs on the bus thread while a member may be running.
  void cancel_Loop();
  void DestroyInstance();

  // ---- settings
  std::int32_t set_TransportType(TTransportProtocol Value);
  std::int32_t set_TrackingMode_RowLimit(std::int32_t Value);
  std::int32_t set_TrackingMode_FileName(std::u16string Value);
  std::int32_t set_TrackingMode_Path(std::u16string Value);
  std::int32_t set_TrackingMode(bool Value);
  std::int32_t set_TCPIP(std::u16string IPAddress, std::uint16_t Port);
  std::int32_t set_RS232(std::int32_t ComPort, std::int32_t BaudRate);
  std::int32_t set_RS232_Timeouts(std::uint32_t ReadIntervalTimeout, std::uint32_t ReadTotalTimeoutMultiplier,
                                  std::uint32_t ReadTotalTimeoutConstant, std::uint32_t WriteTotalTimeoutMultiplier,
                                  std::uint32_t WriteTotalTimeoutConstant);
  std::int32_t set_ScriptEvents(bool active_OnBeforeScriptExecute, bool active_OnScriptRowExecute,
                                bool active_OnAfterScriptExecute, bool save_ToSettings);
  std::int32_t set_FirstProgressEvents(bool active_OnFirstProgress_Init, bool active_OnFirstProgress_Loop,
                                       bool active_OnFirstProgress_Complete, bool save_ToSettings);
  std::int32_t set_SecondProgressEvents(bool active_OnSecondProgress_Init, bool active_OnSecondProgress_Loop,
                                        bool active_OnSecondProgress_Complete, bool save_ToSettings);
  std::int32_t set_CommunicationEvents(bool active_OnSendCommand, bool active_OnWait, bool active_OnReceiveAnswer,
                                       bool active_OnStatusChange, bool active_OnError, bool save_ToSettings);
  std::int32_t set_BehaviorOnOpenClose(bool register_ActiveObjectOnStart, bool save_Settings_AfterOpenConnection,
                                       bool active_EventOnAfterOpenConnection, bool active_EventOnAfterCloseConnection,
                                       bool active_EventOnAfterSettingsChange);
  // The RS-232 connector's switches of its opening (rs232_OnOpen_Set_DCB, _DTR_ToFalse,
  // _RTS_ToFalse), each a row of fbh21_settings.cpp: read, and written with the change
  // announced also while a connection opens.
  enum class OnOpenSwitch { SetDCB, SetDTRToFalse, SetRTSToFalse };
  template <OnOpenSwitch Switch>
  bool rs232_OnOpen() {
    return onOpenSwitch(Switch);
  }
  template <OnOpenSwitch Switch>
  void put_rs232_OnOpen(bool Value) {
    put_onOpenSwitch(Switch, Value);
  }
  bool exit_ByReadTimeOutIsOn();
  void put_exit_ByReadTimeOutIsOn(bool Value);
  std::uint16_t read_TimeOutValue();
  void put_read_TimeOutValue(std::uint16_t Value);
  bool checkDeviceStatusOnCheckConnection();
  void put_checkDeviceStatusOnCheckConnection(bool Value);
  std::int32_t rs232_ComPort();
  std::int32_t rs232_BaudRate();
  std::u16string tcpip_Address();
  std::int32_t tcpip_Port();
  bool trackingMode();
  std::u16string trackingMode_Path();
  std::u16string trackingMode_FileName();
  std::int32_t trackingMode_RowLimit();
  TTransportProtocol protocol_TransportType();
  std::uint32_t rs232_ReadIntervalTimeout();
  std::uint32_t rs232_ReadTotalTimeoutMultiplier();
  std::uint32_t rs232_ReadTotalTimeoutConstant();
  std::uint32_t rs232_WriteTotalTimeoutMultiplier();
  std::uint32_t rs232_WriteTotalTimeoutConstant();
  // One event switch of the settings; on without a data module.
  template <bool TEventsMode::*Switch>
  bool eventSwitch() {
    return dm_ ? dm_->settings().EventsMode.*Switch : true;
  }
  bool register_ActiveObject_OnStart();
  bool save_SettingsAfterOpenConnection();

  // ---- status and device properties
  // The state of one status bit of the last answer while connected.
  template <int Byte, int Bit>
  bool statusBit() {
    return connectedStatusBit(Byte, Bit);
  }
  bool connected_ToDevice();
  bool connected_ToLAN();
  std::int32_t lastError_Code();
  std::u16string lastError_Message();
  std::uint32_t codePage();
  TDeviceTypes device_Type();
  std::u16string device_Number_Serial();
  std::u16string device_Number_FMemory();
  std::u16string device_DistributorCode();
  std::u16string device_Firmware_Revision();
  std::u16string device_Firmware_Date();
  std::u16string device_Firmware_CheckSum();
  TDeviceModel device_Model();
  std::u16string device_Model_Name();
  std::u16string last_AnswerList();
  TPackagedMessageType type_PackagedMessage();
  std::int32_t count_StatusBytes();
  std::u16string last_Answer();
  std::u16string get_ErrorMessageByCode(std::int32_t Value);
  bool get_SBit_State(std::uint8_t byteIndex, std::uint8_t bitIndex);
  std::u16string get_SBit_Description(std::uint8_t byteIndex, std::uint8_t bitIndex);
  bool get_SBit_ErrorChecking(std::uint8_t byteIndex, std::uint8_t bitIndex);
  bool set_SBit_ErrorChecking(std::uint8_t byteIndex, std::uint8_t bitIndex, bool Value);

  // ---- system information and helpers
  std::u16string get_SystemInfo(std::u16string SearchValue);
  std::u16string get_SystemInfoSearchList();
  std::u16string rs232_COMPortList();
  bool itIs_SummerDT();
  bool itIs_SummerDTFor(std::uint16_t aYear, std::uint16_t aMonth, std::uint16_t aDay, std::uint16_t aHour,
                        std::uint16_t aMin, std::uint16_t aSec);

  // ---- for the object's own operations
  Tdm* dm() { return dm_.get(); }
  // Whether the object is ending (cancelRunning): scripts are not started any more.
  bool cancelRequested() const { return fCancelLoop.load(); }
  void cancelRunning() noexcept override;
  TDeviceModel detectedModel() const { return fModel; }

 private:
  // The traffic of one frame, as the device component's communication event gives it (its
  // texts, for the length of the event).
  struct Frame {
    const std::u16string &repeatIndex, &hexHeader, &hexData, &hexFooter, &textValue, &dateTime, &command;
  };

  // ---- life, events, error report, tracking log (varnik_fbh21.cpp, fbh21_events.cpp)
  void create_DataModule();
  void attachHandlers();
  std::int32_t init_Sniffers();
  void reset_Values90Sharp();
  // Whether an event whose switch is `on` reaches anyone: only then are its arguments made.
  bool heard(bool on) const;
  // Fires an event when its switch is on and a sink is advised.
  void fireIf(bool on, std::string_view event, std::vector<platform::automation::Value> args = {});
  // Fires OnAfterChangeSettings with the member's index when its switch is on, and unless an
  // opening is in progress (the writing properties announce themselves then as well).
  void fire_OnAfterChangeSettings(std::int32_t settingsIndex, bool evenWhileOpening = false);
  void onSendOrReceive(bool request, const Frame& frame);
  void report_Error(std::int32_t code, std::u16string_view message);
  void log_Tracking(std::u16string_view entry);
  bool check_Internet();

  // ---- connection and commands (fbh21_connection.cpp)
  std::int32_t prepare_Engine();
  bool select_Model(TDeviceModel model);
  std::int32_t open_Port();
  std::int32_t connect_Device();
  void detect_Model();
  std::int32_t read_Status();
  std::int32_t read_DeviceInfo();
  bool run_Command(std::uint16_t command, const std::u16string& input, std::int32_t& code, std::u16string& output);
  bool check_LogicalError(std::int32_t command);
  // The input as the device gets it, kept as the object's last input.
  const std::u16string& prepare_Input(std::u16string_view text);
  void finish_Open();
  // Whether the connector of the device component's communication type is open.
  bool transportOpen();
  device::TPacketFormat packetFormat();
  common::TErrContainer& errors() { return dm_->ErrContainer1; }
  // The code as the last error (its message looked up) and the error report with it.
  void failWith(std::int32_t code);

  // ---- settings (fbh21_settings.cpp)
  // The end of a member that saves the settings: OnError with the member's message on a
  // failure, OnAfterChangeSettings otherwise.
  std::int32_t announce(std::int32_t result, std::int32_t settingsIndex, std::u16string_view failureLine);
  // Whether the tracking log may take this file (folder + name) as its own.
  bool adoptable(const std::u16string& file);
  static bool isCurrentLog(const TTrackingMode& t, const std::u16string& file);
  // save_Settings; when it fails the record goes back to `before`, as the file kept it.
  std::int32_t saveOrRestore(const TComServer_GlobalSettings& before);
  std::int32_t saveAndAnnounce(const TComServer_GlobalSettings& before, std::int32_t settingsIndex,
                               std::u16string_view failureLine);
  bool onOpenSwitch(OnOpenSwitch which);
  void put_onOpenSwitch(OnOpenSwitch which, bool Value);
  // One event group's switches, each with its new value; saved when `save` asks for it and
  // announced under `settingsIndex`, a failure naming the group's member `method`.
  struct EventSwitch {
    bool TEventsMode::*field;
    bool value;
  };
  std::int32_t set_EventGroup(std::initializer_list<EventSwitch> switches, bool save, std::int32_t settingsIndex,
                              std::u16string_view method);

  // ---- status (fbh21_status.cpp)
  bool connectedStatusBit(int byteIndex, int bitIndex);

  std::unique_ptr<Tdm> dm_;
  std::atomic<bool> fCancelLoop{false};  // set once, by cancelRunning
  bool fSendOnError = true;
  TDeviceModel fModel = TDeviceModel::mc_Unknown;
  device::T90Sharp f_ValuesOf90Sharp;
  device::T90 fValuesOf90;
  std::u16string fInputWStr, fOutputWStr;
  std::int32_t fCmd = 0;
  std::int32_t fLogicalError = 0;
  bool fLogIsPossible = false;
  bool fOpenConnectionProcess = false;
  // Why the last open_Port could not open the transport (the device or host:port and the
  // system's reason); empty when it opened.
  std::string fPortFailure;
  std::uint32_t fROTCookie = 0;
  bool fRAO = false;
};

}  // namespace varnik::server
