#include "server/varnik_fbh21.hpp"

#include "server/type_library.hpp"

namespace varnik::server {

namespace automation = platform::automation;
using automation::Dispatch;
using automation::Direction;
using automation::Param;
using automation::VarType;

namespace {

// OnAfterChangeSettings indexes of the settings members.
constexpr std::int32_t kIndexTransportType = 5;

constexpr std::int32_t kConnectedCannotChange = -33023;

}  // namespace

const automation::Interface& TVARNIK_FBH21::dispatchTable() {
  static const automation::Interface table{
      "IVARNIK_FBH21",
      guids::kIVARNIK_FBH21,
      {
          automation::propertyGet<&TVARNIK_FBH21::trackingMode>("trackingMode", 0xEC),
          automation::withEnum(
              automation::method<&TVARNIK_FBH21::set_TransportType>("set_TransportType", 0x122, {"Value"}), 0,
              "TTransportProtocol"),
          automation::method<&TVARNIK_FBH21::cancel_Loop>("cancel_Loop", 0x139, {}, Dispatch::Immediate),
      },
  };
  return table;
}

const automation::EventInterface& TVARNIK_FBH21::eventTable() {
  static const automation::EventInterface table{
      "IVARNIKFBH21_Events",
      guids::kIVARNIKFBH21_Events,
      {
          {"OnAfterChangeSettings", 0xDA, {Param{"settings_Index", VarType::Int32, Direction::In, {}}}},
      },
  };
  return table;
}

TVARNIK_FBH21::TVARNIK_FBH21(automation::ObjectHost& host)
    : AutomationObject(host) {
  create_DataModule();
  // Many sinks when objects are registered as active objects, exactly one otherwise.
  setSinkLimit(dm_->settings().RegisterActiveObject_OnStart ? static_cast<std::size_t>(-1) : 1);
  fCancelLoop = false;
  fSendOnError = true;
  fLogIsPossible = false;
  fROTCookie = 0;
  fRAO = false;
  if (!check_Components()) return;
  TModelValues& model = dm_->settings().Model;
  model = TModelValues{};
  model.Country_Code = -1;
  init_Sniffers();
  dm_->FiscalDevice1.RS232().set_setDCBInOpenMethod(true);
  if (dm_->settings().RegisterActiveObject_OnStart) {
    fROTCookie = host.registerActiveObject();
    fRAO = fROTCookie != 0;
  }
}

TVARNIK_FBH21::~TVARNIK_FBH21() {
  if (fRAO) host().revokeActiveObject(fROTCookie);
  dm_.reset();
}

void TVARNIK_FBH21::create_DataModule() {
  if (!dm_) dm_ = std::make_unique<Tdm>();
}

// The data module holds every component it needs as a member, so it is complete once it
// exists.
bool TVARNIK_FBH21::check_Components() {
  if (!dm_) {
    try {
      create_DataModule();
    } catch (...) {
      return false;
    }
  }
  return dm_ != nullptr;
}

void TVARNIK_FBH21::init_Sniffers() {
  for (device::TConnector* c : {static_cast<device::TConnector*>(&dm_->FiscalDevice1.RS232()),
                                static_cast<device::TConnector*>(&dm_->FiscalDevice1.TCPIP())}) {
    device::TSniffer& s = c->Sniffer();
    s.set_calc_Header_ToDevice(true);
    s.set_calc_Header_FromDevice(true);
    s.set_calc_FullRows(true);
    s.set_saveToFile_isOn(false);
    s.set_logFolder(u"");
    s.set_logFileName(u"");
    s.set_Active(true);
  }
}

void TVARNIK_FBH21::fire_OnAfterChangeSettings(std::int32_t settingsIndex) {
  if (!dm_ || !dm_->settings().EventsMode.active_OnAfterSettingsChange) return;
  fire("OnAfterChangeSettings", {settingsIndex});
}

// ---------------------------------------------------------------------------------------
// Members

std::int32_t TVARNIK_FBH21::set_TransportType(TTransportProtocol Value) {
  if (!check_Components()) return -1;
  TComServer_GlobalSettings& s = dm_->settings();
  if (s.Connected.toDevice) {
    dm_->ErrContainer1.set_LastErrorCode(kConnectedCannotChange);
    return -1;
  }
  std::int32_t result = -1;
  if (Value == TTransportProtocol::ctc_RS232) {
    s.TransportProtocol = Value;
    dm_->FiscalDevice1.set_CommunicationType(device::TCommunicationType::ct_RS232);
    result = 0;
  } else if (Value == TTransportProtocol::ctc_TCPIP) {
    s.TransportProtocol = Value;
    dm_->FiscalDevice1.set_CommunicationType(device::TCommunicationType::ct_TCPIP);
    result = 0;
  }
  if (result == 0) fire_OnAfterChangeSettings(kIndexTransportType);
  return result;
}

bool TVARNIK_FBH21::trackingMode() { return check_Components() ? dm_->settings().Tracking_Mode.Engaged : false; }

// Runs on the bus thread while a script may be running on the apartment: both flags are
// atomic, and the engine looks at its own before the next row.
void TVARNIK_FBH21::cancel_Loop() {
  fCancelLoop = true;
  if (dm_) dm_->ScriptEngine1.set_interruptExecution(true);
}

}  // namespace varnik::server
