// The current automation class VARNIK_FBH21: one object drives one device through its own
// data module, on its own apartment. The object's members are rows of its member table
// (dispatchTable), its events rows of its event table (eventTable); a new member is a new
// member function and a new row.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/automation/object.hpp"
#include "server/data_module.hpp"

namespace varnik::server {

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

  // ---- members
  std::int32_t set_TransportType(TTransportProtocol Value);
  bool trackingMode();
  // Immediate: runs on the bus thread while a member may be running.
  void cancel_Loop();

  // ---- for the object's own operations
  bool check_Components();
  Tdm* dm() { return dm_.get(); }
  bool cancelRequested() const { return fCancelLoop.load(); }

 private:
  void create_DataModule();
  void init_Sniffers();
  // Fires OnAfterChangeSettings with the member's index when its switch is on.
  void fire_OnAfterChangeSettings(std::int32_t settingsIndex);

  std::unique_ptr<Tdm> dm_;
  std::atomic<bool> fCancelLoop{false};
  bool fSendOnError = true;
  bool fLogIsPossible = false;
  bool fOpenConnectionProcess = false;
  std::uint32_t fROTCookie = 0;
  bool fRAO = false;
};

}  // namespace varnik::server
