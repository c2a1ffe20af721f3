/*
 * Describes the VARNIK_FBH21 automation object to the server, and sets up and takes down its
 * state. Two tables, each built once, tie names and ids to member functions and list the events
 * with their parameters; the type library keeps pointers to both. A new object creates its data
 * module first, since the settings and the connectors are reached through it, then brings its
 * values to a known start and registers as an active object last, if the settings ask for it. The
 * destructor revokes the registration before it frees the data module.
 */
#include "server/varnik_fbh21.hpp"

#include "server/type_library.hpp"

namespace varnik::server {

namespace automation = platform::automation;
using automation::Direction;
using automation::Dispatch;
using automation::Param;
using automation::VarType;
using C = TVARNIK_FBH21;
using E = TEventsMode;
using S = TVARNIK_FBH21::OnOpenSwitch;

namespace {

using automation::method;
using automation::propertyGet;
using automation::propertyPut;
using automation::withEnum;
using common::result_codes::kGeneral;
using common::result_codes::kInvalidParameter;

}  // namespace

// A row's last argument, where it has one, is its fallback: the member's result while the
// object has no data module (membersReady); every other member then gives the zero value of
// its result.
const automation::Interface& TVARNIK_FBH21::dispatchTable() {
  // A row binds a public name and id to a member function at compile time; statusBit<0, 5> fixes
  // byte 0 and bit 5 in the template, so those getters need no code of their own. The ids run from
  // 0xC9 to 0x139 and belong to the interface that clients use, so a new member takes a new id and
  // an old id is not reused. A setting that can be written has two rows under one name and id,
  // such as 0x116 for get and put. In withEnum, -1 marks the result and 0 the first parameter as
  // the enumeration.
  static const automation::Interface table{
      "IVARNIK_FBH21",
      guids::kIVARNIK_FBH21,
      {
          // Status bits of the last answer (byte, bit).
          propertyGet<&C::statusBit<0, 5>>("eSBit_GeneralError_Sharp", 0xC9),
          propertyGet<&C::statusBit<0, 6>>("eSBit_CoverIsOpened", 0xCA),
          propertyGet<&C::statusBit<0, 4>>("eSBit_PrintingMechanism", 0xCB),
          propertyGet<&C::statusBit<0, 1>>("eSBit_CommandCodeIsInvalid", 0xCC),
          propertyGet<&C::statusBit<0, 0>>("eSBit_SyntaxError", 0xCD),
          propertyGet<&C::statusBit<1, 1>>("eSBit_CommandNotPermitted", 0xCE),
          propertyGet<&C::statusBit<1, 0>>("eSBit_Overflow", 0xCF),
          propertyGet<&C::statusBit<2, 2>>("eSBit_EJIsFull", 0xD0),
          propertyGet<&C::statusBit<2, 0>>("eSBit_EndOfPaper", 0xD1),
          propertyGet<&C::statusBit<4, 0>>("eSBit_FM_NotAccess", 0xD2),
          propertyGet<&C::statusBit<4, 4>>("eSBit_FM_Full", 0xD3),
          propertyGet<&C::statusBit<4, 6>>("eSBit_FM_NotFound", 0xD4),
          propertyGet<&C::statusBit<4, 5>>("eSBit_GeneralError_Star", 0xD5),
          propertyGet<&C::statusBit<0, 3>>("iSBit_No_ClientDisplay", 0xD6),
          propertyGet<&C::statusBit<0, 2>>("iSBit_ClockIsNotSynchronized", 0xD7),
          propertyGet<&C::statusBit<2, 5>>("iSBit_Receipt_Nonfiscal", 0xD8),
          propertyGet<&C::statusBit<1, 2>>("iSBit_24Hours", 0xD9),
          propertyGet<&C::statusBit<2, 4>>("iSBit_EJ_NearlyFull", 0xDA),
          propertyGet<&C::statusBit<2, 3>>("iSBit_Receipt_Fiscal", 0xDB),
          propertyGet<&C::statusBit<2, 1>>("iSBit_Near_PaperEnd", 0xDC),
          propertyGet<&C::statusBit<4, 3>>("iSBit_LessThan_60_Reports", 0xDD),
          propertyGet<&C::statusBit<4, 2>>("iSBit_Number_SFM_Set", 0xDE),
          propertyGet<&C::statusBit<4, 1>>("iSBit_Number_Tax_Set", 0xDF),
          propertyGet<&C::statusBit<5, 4>>("iSBit_VAT_Set", 0xE0),
          propertyGet<&C::statusBit<5, 3>>("iSBit_Device_Fiscalized", 0xE1),
          propertyGet<&C::statusBit<5, 1>>("iSBit_FM_Formated", 0xE2),
          // Connection, last error and device information.
          propertyGet<&C::connected_ToDevice>("connected_ToDevice", 0xE3),
          propertyGet<&C::connected_ToLAN>("connected_ToLAN", 0xE4),
          propertyGet<&C::lastError_Code>("lastError_Code", 0xE5, kGeneral),
          propertyGet<&C::lastError_Message>("lastError_Message", 0xE6, u"General error"),
          propertyGet<&C::codePage>("codePage", 0xE7, 1250),
          propertyGet<&C::rs232_ComPort>("rs232_ComPort", 0xE8, 1),
          propertyGet<&C::rs232_BaudRate>("rs232_BaudRate", 0xE9, 115200),
          propertyGet<&C::tcpip_Address>("tcpip_Address", 0xEA, u"127.0.0.1"),
          propertyGet<&C::tcpip_Port>("tcpip_Port", 0xEB, 4999),
          propertyGet<&C::trackingMode>("trackingMode", 0xEC),
          propertyGet<&C::trackingMode_Path>("trackingMode_Path", 0xED),
          propertyGet<&C::trackingMode_FileName>("trackingMode_FileName", 0xEE, u"varnik_Log.txt"),
          propertyGet<&C::trackingMode_RowLimit>("trackingMode_RowLimit", 0xEF, 2000),
          withEnum(propertyGet<&C::device_Type>("device_Type", 0xF0, TDeviceTypes::dtc_FiscalPrinter), -1,
                   "TDeviceTypes"),
          withEnum(
              propertyGet<&C::protocol_TransportType>("protocol_TransportType", 0xF1, TTransportProtocol::ctc_RS232),
              -1, "TTransportProtocol"),
          propertyGet<&C::device_Number_Serial>("device_Number_Serial", 0xF2),
          propertyGet<&C::device_Number_FMemory>("device_Number_FMemory", 0xF3),
          propertyGet<&C::device_DistributorCode>("device_DistributorCode", 0xF4),
          propertyGet<&C::device_Firmware_Revision>("device_Firmware_Revision", 0xF5),
          propertyGet<&C::device_Firmware_Date>("device_Firmware_Date", 0xF6),
          propertyGet<&C::device_Firmware_CheckSum>("device_Firmware_CheckSum", 0xF7),
          withEnum(propertyGet<&C::device_Model>("device_Model", 0xF8), -1, "TDeviceModel"),
          propertyGet<&C::device_Model_Name>("device_Model_Name", 0xF9),
          propertyGet<&C::last_AnswerList>("last_AnswerList", 0xFA),
          propertyGet<&C::rs232_ReadIntervalTimeout>("rs232_ReadIntervalTimeout", 0xFB, 3000),
          propertyGet<&C::rs232_ReadTotalTimeoutMultiplier>("rs232_ReadTotalTimeoutMultiplier", 0xFC),
          propertyGet<&C::rs232_ReadTotalTimeoutConstant>("rs232_ReadTotalTimeoutConstant", 0xFD, 3200),
          propertyGet<&C::rs232_WriteTotalTimeoutMultiplier>("rs232_WriteTotalTimeoutMultiplier", 0xFE, 3000),
          propertyGet<&C::rs232_WriteTotalTimeoutConstant>("rs232_WriteTotalTimeoutConstant", 0xFF, 3000),
          // The event switches.
          propertyGet<&C::eventSwitch<&E::active_OnBeforeScriptExecute>>("active_OnBeforeScriptExecute", 0x100),
          propertyGet<&C::eventSwitch<&E::active_OnScriptRowExecute>>("active_OnScriptRowExecute", 0x101),
          propertyGet<&C::eventSwitch<&E::active_OnAfterScriptExecute>>("active_OnAfterScriptExecute", 0x102),
          propertyGet<&C::eventSwitch<&E::active_OnFirstProgress_Init>>("active_OnFirstProgress_Init", 0x103),
          propertyGet<&C::eventSwitch<&E::active_OnFirstProgress_Loop>>("active_OnFirstProgress_Loop", 0x104),
          propertyGet<&C::eventSwitch<&E::active_OnFirstProgress_Complete>>("active_OnFirstProgress_Complete", 0x105),
          propertyGet<&C::eventSwitch<&E::active_OnSecondProgress_Init>>("active_OnSecondProgress_Init", 0x106),
          propertyGet<&C::eventSwitch<&E::active_OnSecondProgress_Loop>>("active_OnSecondProgress_Loop", 0x107),
          propertyGet<&C::eventSwitch<&E::active_OnSecondProgress_Complete>>("active_OnSecondProgress_Complete", 0x108),
          propertyGet<&C::eventSwitch<&E::active_OnSendCommand>>("active_OnSendCommand", 0x109),
          propertyGet<&C::eventSwitch<&E::active_OnWait>>("active_OnWait", 0x10A),
          propertyGet<&C::eventSwitch<&E::active_OnReceiveAnswer>>("active_OnReceiveAnswer", 0x10B),
          propertyGet<&C::eventSwitch<&E::active_OnStatusChange>>("active_OnStatusChange", 0x10C),
          propertyGet<&C::eventSwitch<&E::active_OnError>>("active_OnError", 0x10D),
          propertyGet<&C::eventSwitch<&E::active_OnAfterCloseConnection>>("active_OnAfterCloseConnection", 0x10E),
          propertyGet<&C::eventSwitch<&E::active_OnAfterOpenConnection>>("active_OnAfterOpenConnection", 0x10F),
          propertyGet<&C::register_ActiveObject_OnStart>("register_ActiveObject_OnStart", 0x110),
          propertyGet<&C::eventSwitch<&E::active_OnAfterSettingsChange>>("active_OnAfterSettingsChange", 0x111),
          propertyGet<&C::save_SettingsAfterOpenConnection>("save_SettingsAfterOpenConnection", 0x112),
          withEnum(propertyGet<&C::type_PackagedMessage>("type_PackagedMessage", 0x113), -1, "TPackagedMessageType"),
          propertyGet<&C::count_StatusBytes>("count_StatusBytes", 0x114, kGeneral),
          propertyGet<&C::last_Answer>("last_Answer", 0x115),
          // Connector settings, read and written.
          propertyGet<&C::rs232_OnOpen<S::SetDCB>>("rs232_OnOpen_Set_DCB", 0x116, true),
          propertyPut<&C::put_rs232_OnOpen<S::SetDCB>>("rs232_OnOpen_Set_DCB", 0x116),
          propertyGet<&C::rs232_OnOpen<S::SetDTRToFalse>>("rs232_OnOpen_Set_DTR_ToFalse", 0x117, true),
          propertyPut<&C::put_rs232_OnOpen<S::SetDTRToFalse>>("rs232_OnOpen_Set_DTR_ToFalse", 0x117),
          propertyGet<&C::exit_ByReadTimeOutIsOn>("exit_ByReadTimeOutIsOn", 0x118, true),
          propertyPut<&C::put_exit_ByReadTimeOutIsOn>("exit_ByReadTimeOutIsOn", 0x118),
          propertyGet<&C::rs232_OnOpen<S::SetRTSToFalse>>("rs232_OnOpen_Set_RTS_ToFalse", 0x119, true),
          propertyPut<&C::put_rs232_OnOpen<S::SetRTSToFalse>>("rs232_OnOpen_Set_RTS_ToFalse", 0x119),
          propertyGet<&C::read_TimeOutValue>("read_TimeOutValue", 0x11A, 1000),
          propertyPut<&C::put_read_TimeOutValue>("read_TimeOutValue", 0x11A),
          propertyGet<&C::checkDeviceStatusOnCheckConnection>("checkDeviceStatusOnCheckConnection", 0x11B),
          propertyPut<&C::put_checkDeviceStatusOnCheckConnection>("checkDeviceStatusOnCheckConnection", 0x11B),
          // Status bits by index, texts of codes.
          method<&C::get_ErrorMessageByCode>("get_ErrorMessageByCode", 0x11C, {"Value"}),
          method<&C::get_SBit_State>("get_SBit_State", 0x11D, {"byteIndex", "bitIndex"}),
          method<&C::get_SBit_Description>("get_SBit_Description", 0x11E, {"byteIndex", "bitIndex"}),
          method<&C::get_SBit_ErrorChecking>("get_SBit_ErrorChecking", 0x11F, {"byteIndex", "bitIndex"}),
          method<&C::get_SystemInfo>("get_SystemInfo", 0x120, {"SearchValue"}),
          method<&C::get_SystemInfoSearchList>("get_SystemInfoSearchList", 0x121),
          // Settings.
          withEnum(method<&C::set_TransportType>("set_TransportType", 0x122, {"Value"}, kGeneral), 0,
                   "TTransportProtocol"),
          method<&C::set_TrackingMode_RowLimit>("set_TrackingMode_RowLimit", 0x123, {"Value"}, kGeneral),
          method<&C::set_TrackingMode_FileName>("set_TrackingMode_FileName", 0x124, {"Value"}, kGeneral),
          method<&C::set_TrackingMode_Path>("set_TrackingMode_Path", 0x125, {"Value"}, kGeneral),
          method<&C::set_TrackingMode>("set_TrackingMode", 0x126, {"Value"}, kGeneral),
          method<&C::set_TCPIP>("set_TCPIP", 0x127, {"IPAddress", "Port"}, kGeneral),
          method<&C::set_RS232>("set_RS232", 0x128, {"ComPort", "BaudRate"}, kGeneral),
          method<&C::set_SBit_ErrorChecking>("set_SBit_ErrorChecking", 0x129, {"byteIndex", "bitIndex", "Value"}),
          method<&C::set_RS232_Timeouts>(
              "set_RS232_Timeouts", 0x12A,
              {"ReadIntervalTimeout", "ReadTotalTimeoutMultiplier", "ReadTotalTimeoutConstant",
               "WriteTotalTimeoutMultiplier", "WriteTotalTimeoutConstant"},
              kGeneral),
          method<&C::set_ScriptEvents>("set_ScriptEvents", 0x12B,
                                       {"active_OnBeforeScriptExecute", "active_OnScriptRowExecute",
                                        "active_OnAfterScriptExecute", "save_ToSettings"},
                                       kGeneral),
          method<&C::set_FirstProgressEvents>("set_FirstProgressEvents", 0x12C,
                                              {"active_OnFirstProgress_Init", "active_OnFirstProgress_Loop",
                                               "active_OnFirstProgress_Complete", "save_ToSettings"},
                                              kGeneral),
          method<&C::set_SecondProgressEvents>("set_SecondProgressEvents", 0x12D,
                                               {"active_OnSecondProgress_Init", "active_OnSecondProgress_Loop",
                                                "active_OnSecondProgress_Complete", "save_ToSettings"},
                                               kGeneral),
          method<&C::set_CommunicationEvents>("set_CommunicationEvents", 0x12E,
                                              {"active_OnSendCommand", "active_OnWait", "active_OnReceiveAnswer",
                                               "active_OnStatusChange", "active_OnError", "save_ToSettings"},
                                              kGeneral),
          method<&C::set_BehaviorOnOpenClose>(
              "set_BehaviorOnOpenClose", 0x12F,
              {"register_ActiveObjectOnStart", "save_Settings_AfterOpenConnection", "active_EventOnAfterOpenConnection",
               "active_EventOnAfterCloseConnection", "active_EventOnAfterSettingsChange"},
              kGeneral),
          // Connection, commands and scripts.
          method<&C::open_Connection>("open_Connection", 0x130, {}, kGeneral),
          method<&C::CLOSE_CONNECTION>("CLOSE_CONNECTION", 0x131, {}, kGeneral),
          method<&C::execute_Command_01>("execute_Command_01", 0x132, {"command", "input_Value", "output_Value"},
                                         kGeneral),
          method<&C::execute_Command_02>("execute_Command_02", 0x133, {"command", "input_Value"}),
          method<&C::execute_Script>("execute_Script", 0x134, {"input_Value"}, kGeneral),
          method<&C::rs232_COMPortList>("rs232_COMPortList", 0x135),
          method<&C::DestroyInstance>("DestroyInstance", 0x136),
          method<&C::itIs_SummerDT>("itIs_SummerDT", 0x137),
          method<&C::itIs_SummerDTFor>("itIs_SummerDTFor", 0x138, {"aYear", "aMonth", "aDay", "aHour", "aMin", "aSec"}),
          method<&C::cancel_Loop>("cancel_Loop", 0x139, {}, Dispatch::Immediate),
      },
      // A reply text cut at U+0000 is told as an invalid parameter (textCut).
      kInvalidParameter,
  };
  // The same object comes back at every call. The type library stores its address, so the table
  // must stay a function static and must not be returned by value.
  return table;
}

// The events a client can receive, with ids of their own: 0xC9 is OnError here but a status bit in
// the member table, so an id means nothing without its interface. The rows are not in id order, as
// OnScriptRowExecute with 0xCA stands after 0xD6. Names do not always match their switches either:
// OnAfterChangeSettings is listed here, while the member table has active_OnAfterSettingsChange.
// Look up both spellings before renaming one.
const automation::EventInterface& TVARNIK_FBH21::eventTable() {
  // Made once: the events are looked up on every command.
  static const automation::EventInterface table = [] {
    // A value the sink can only read. It is a 32-bit number unless the row says otherwise, as
    // OnWait does with a byte.
    auto in = [](const char* name, VarType type = VarType::Int32) { return Param{name, type, Direction::In, {}}; };
    // A text passed by reference: what a sink writes into it is ignored.
    auto ref = [](const char* name) { return Param{name, VarType::Text, Direction::InOut, {}}; };
    // Shared by OnSendCommand and OnReceiveAnswer, so a request and its answer reach the sink with
    // the same seven texts in the same order. A parameter added here changes the signature of both
    // events.
    const std::vector<Param> traffic{ref("command"),  ref("DateAndTime"), ref("repeat_Value"), ref("hex_Header"),
                                     ref("hex_Data"), ref("hex_Footer"),  ref("human_Data")};
    // Shared by the first and the second progress: the range comes first, then the start position.
    // The Loop events that follow carry the position alone, so a sink has to remember the range
    // from here.
    const std::vector<Param> progressInit{in("value_Minimum"), in("value_Maximum"), in("value_Position")};
    // Each row gives the name, the id and the parameters in the order in which the sink receives
    // them. OnError, for example, passes the 32-bit code first and then the message by reference.
    // An empty list, as for OnStatusChange, means that the event carries no data and the sink has
    // to ask the object for details.
    return automation::EventInterface{
        "IVARNIKFBH21_Events",
        guids::kIVARNIKFBH21_Events,
        {
            {"OnError", 0xC9, {in("error_Code"), ref("error_Message")}},
            {"OnBeforeScriptExecute", 0xCB, {}},
            {"OnFirstProgress_Init", 0xCC, progressInit},
            {"OnSecondProgress_Init", 0xCD, progressInit},
            {"OnFirstProgress_Loop", 0xCE, {in("value_Position")}},
            {"OnSecondProgress_Loop", 0xCF, {in("value_Position")}},
            {"OnFirstProgress_Complete", 0xD0, {}},
            {"OnSecondProgress_Complete", 0xD1, {}},
            {"OnWait", 0xD2, {in("Value", VarType::Byte)}},
            {"OnStatusChange", 0xD3, {}},
            {"OnSendCommand", 0xD4, traffic},
            {"OnReceiveAnswer", 0xD5, traffic},
            {"OnAfterScriptExecute", 0xD6, {}},
            {"OnScriptRowExecute", 0xCA, {in("row_Index"), in("error_Code"), ref("input_Value"), ref("output_Value")}},
            {"OnJETextData", 0xD7, {ref("TextData")}},
            {"OnAfterOpenConnection", 0xD8, {}},
            {"OnAfterCloseConnection", 0xD9, {}},
            {"OnAfterChangeSettings", 0xDA, {in("settings_Index")}},
        },
    };
  }();
  return table;
}

// Brings the object to its start state in a fixed order: the data module, the limit on sinks, the
// plain fields, the model values, the connectors, and the active-object registration at the end.
// Only the data module's settings decide whether the object registers, so they have to be there
// before the first test of RegisterActiveObject_OnStart.
TVARNIK_FBH21::TVARNIK_FBH21(automation::ObjectHost& host) : AutomationObject(host) {
  // Has to come first: the rest of the constructor dereferences dm_ without a test, starting with
  // the sink limit on the next statement.
  create_DataModule();
  // Many sinks when objects are registered as active objects, exactly one otherwise.
  setSinkLimit(dm_->settings().RegisterActiveObject_OnStart ? static_cast<std::size_t>(-1) : 1);
  fSendOnError = true;
  fLogIsPossible = false;
  // Zero means "not registered". Both registration fields are set even when the settings ask for
  // no registration, because the destructor reads fRAO in either case.
  fROTCookie = 0;
  fRAO = false;
  reset_Values90Sharp();
  // A separate record from f_ValuesOf90Sharp, which the call above has just filled: this one
  // starts with value-initialised fields, the other one with six preset texts.
  fValuesOf90 = device::T90{};
  // A reference into the data module's settings, not a copy, so the two assignments below change
  // the settings themselves. Whatever model values the new data module brought along are dropped,
  // and the object starts without knowledge of a device.
  TModelValues& model = dm_->settings().Model;
  model = TModelValues{};
  // Set after the whole record has been cleared, or the clearing would overwrite it. The country
  // code is thereby the one model value that does not start at its default.
  model.Country_Code = -1;
  // The returned code is not looked at, so a failure in the sniffers does not keep the object from
  // being created.
  init_Sniffers();
  // Set on the connector itself for every new object, whatever value it had before. It agrees with
  // the fallback true that the member table gives for rs232_OnOpen_Set_DCB.
  dm_->FiscalDevice1.RS232().set_setDCBInOpenMethod(true);
  // The check runs inside the constructor, so the client's request for a new object takes at least
  // as long as check_Internet does.
  dm_->settings().Connected.toLAN = check_Internet();
  if (dm_->settings().RegisterActiveObject_OnStart) {
    // Done last, so that a client which finds the object through the registration meets one whose
    // values and connectors are already set up.
    fROTCookie = host.registerActiveObject();
    // A cookie of 0 means that the host made no registration. With cookie 7, fRAO becomes true and
    // the destructor revokes 7; with 0 it stays false and nothing is revoked.
    fRAO = fROTCookie != 0;
  }
}

TVARNIK_FBH21::~TVARNIK_FBH21() {
  // Comes before the data module is freed, so that the object can no longer be found as an active
  // object while it is being taken apart. fRAO is tested, not the setting, because the setting may
  // have changed since the constructor read it.
  if (fRAO) host().revokeActiveObject(fROTCookie);
  // Freed here and not left to the automatic destruction of members: while the body runs, all
  // other members and the base class are still alive, so anything the data module still calls or
  // reads during its own end is there.
  dm_.reset();
}

// Makes sure that there is a data module, with this object's handlers attached to it. It can be
// called again at no cost, since it does nothing when one exists.
void TVARNIK_FBH21::create_DataModule() {
  // Without this test a second call would destroy the data module in use, along with its settings
  // and connectors and every reference taken into them.
  if (dm_) return;
  dm_ = std::make_unique<Tdm>();
  // Follows the assignment because the handlers are attached to the module that dm_ now holds. It
  // runs once for each module, so no handler is attached twice.
  attachHandlers();
}

// Gives the sniffers of both connectors the same setup. Any exception is turned into kGeneral and
// goes no further; if the serial connector's sniffer throws, the TCP/IP one is not reached and
// keeps its earlier state.
std::int32_t TVARNIK_FBH21::init_Sniffers() {
  try {
    // The casts give both pointers the common base type, which the braced list needs to deduce its
    // element type. Both connectors are prepared whatever transport is selected, so a later change
    // of transport needs no second setup here.
    for (device::TConnector* c : {static_cast<device::TConnector*>(&dm_->FiscalDevice1.RS232()),
                                  static_cast<device::TConnector*>(&dm_->FiscalDevice1.TCPIP())}) {
      device::TSniffer& s = c->Sniffer();
      s.set_calc_Header_ToDevice(true);
      s.set_calc_Header_FromDevice(true);
      s.set_calc_FullRows(true);
      // The sniffers write no file of their own, and the empty folder and file name leave no old
      // target behind. What they calculate is still switched on by the three calls above.
      s.set_saveToFile_isOn(false);
      s.set_logFolder(u"");
      s.set_logFileName(u"");
      // Switched on last, when the options above are in place, so that it does not start with only
      // some of them set.
      s.set_Active(true);
    }
    return 0;
  } catch (...) {
    // The cause is lost here: the caller learns that the setup failed, but not at which connector
    // or step.
    return kGeneral;
  }
}

// Puts the record back to its presets, whatever earlier work left in it. The constructor uses it
// for the first fill, so a new object and a reset one start with the same values.
void TVARNIK_FBH21::reset_Values90Sharp() {
  // Clears the whole record first, so fields without a preset below do not keep old content. It
  // must stay above the presets: a DTP of "9" is cleared here and becomes "2" on the next line.
  // The presets are texts, not numbers.
  f_ValuesOf90Sharp = device::T90Sharp{};
  f_ValuesOf90Sharp.DTP = u"2";
  f_ValuesOf90Sharp.CCC = u"22";
  f_ValuesOf90Sharp.DD = u"1";
  f_ValuesOf90Sharp.OMV = u"1";
  f_ValuesOf90Sharp.OBV = u"0";
  f_ValuesOf90Sharp.IBV = u"0";
}

// The request is only passed to the host, which owns the decision on the object's life. Nothing
// follows the call, so no member is touched after the host has been told; keep it the last
// statement.
void TVARNIK_FBH21::DestroyInstance() { host().destroyInstance(); }

}  // namespace varnik::server
