// Routing of the calls under /org/varnik, on the bus thread: the server's own interfaces
// (org.varnik.Server on the factory, org.varnik.Object on each object) by their rows, which give
// the dispatch, the check of the arguments and the introspection; the members of an object's
// dispatch interface, an immediate one run at once, every other one posted to the object's
// apartment while its call's message waits here, by the call's key, for the reply; the events
// an object fires, sent to each of its sinks; and the introspection of every node.
#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/automation/bus_handles.hpp"
#include "platform/automation/bus_loop.hpp"
#include "platform/automation/bus_server.hpp"
#include "platform/automation/object_registry.hpp"

namespace varnik::platform::automation {

class BusRouter {
 public:
  BusRouter(const TypeLibrary& library, const std::vector<ClassFactory>& factories, ObjectRegistry& registry,
            BusLoop& loop);
  BusRouter(const BusRouter&) = delete;
  BusRouter& operator=(const BusRouter&) = delete;

  // Serves /org/varnik and below on the loop's connection; the sd-bus result.
  int attach();
  // Gives back what it holds of the connection: the calls still waiting and the fallback.
  void detach();

  struct Outcome;
  class Host;

 private:
  struct OwnMember;
  static const std::vector<OwnMember>& serverRows();
  static const std::vector<OwnMember>& objectRows();
  friend std::string serverInterfacesXml();

  static int onMessage(sd_bus_message* m, void* userdata, sd_bus_error*);
  int dispatch(sd_bus_message* m);
  int dispatchOwn(sd_bus_message* m, const std::vector<OwnMember>& rows, const char* member,
                  ObjectRegistry::Entry* entry);
  int introspect(sd_bus_message* m, const char* path);

  int typeInfoCall(sd_bus_message* m, ObjectRegistry::Entry*);
  int createInstanceCall(sd_bus_message* m, ObjectRegistry::Entry*);
  int getActiveObjectCall(sd_bus_message* m, ObjectRegistry::Entry*);
  int addRefCall(sd_bus_message* m, ObjectRegistry::Entry* entry);
  int releaseCall(sd_bus_message* m, ObjectRegistry::Entry* entry);
  int adviseCall(sd_bus_message* m, ObjectRegistry::Entry* entry);
  int unadviseCall(sd_bus_message* m, ObjectRegistry::Entry* entry);

  void createInstance(sd_bus_message* m, const std::string& name);
  void created(std::uint64_t id, std::uint64_t call, const std::string& failure);
  int callMember(sd_bus_message* m, ObjectRegistry::Entry& entry, const Member& row);
  void answer(std::uint64_t id, std::uint64_t call, const Outcome& outcome);
  void reply(sd_bus_message* m, const Outcome& outcome);
  void sendEvent(std::uint64_t id, const Event& event, const std::vector<Value>& args);

  std::uint64_t hold(sd_bus_message* m);
  BusMessage take(std::uint64_t call);

  const TypeLibrary& library_;
  const std::vector<ClassFactory>& factories_;
  ObjectRegistry& registry_;
  BusLoop& loop_;
  SlotHandle slot_;
  std::map<std::uint64_t, BusMessage> pending_;  // queued calls waiting for their reply, by call
  std::uint64_t nextCall_ = 1;
};

}  // namespace varnik::platform::automation
