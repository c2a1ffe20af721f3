// The automation server on the D-Bus session bus. One bus thread owns the connection and does
// only bus work: the class factory (CreateInstance, GetActiveObject), reference counting per
// client with client-death tracking, Advise/Unadvise, introspection and GetTypeInfo, and the
// dispatch of member calls: an immediate member runs there at once, every other call is posted
// to the object's apartment, which runs it and posts its events and then its result back to the
// bus thread, which sends them in that order. The call's message never leaves the bus thread:
// it waits there, by the call's key, for its reply. An object belongs to the clients that hold
// it: its DestroyInstance from any other connection is refused (org.varnik.Error.NotHeld).
//
//   /org/varnik/Server        org.varnik.Server: CreateInstance(s) -> o, GetActiveObject(s) -> o,
//                             GetTypeInfo() -> s
//   /org/varnik/<Coclass>/<n> org.varnik.Object: AddRef, Release, Advise -> u, Unadvise(u),
//                             GetTypeInfo -> s; org.varnik.<Interface>: the members;
//                             signals of org.varnik.<EventInterface>, each sent to one sink
//                             (addressed to the connection that advised it), never broadcast
//
// Its parts: bus_loop (the bus thread's loop, the connection and the waking), object_registry
// (objects, references, sinks, client tracking), bus_routing (dispatch and introspection) and
// bus_values (the values in messages).
#pragma once

#include <systemd/sd-bus.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/member_table.hpp"
#include "platform/automation/object.hpp"

namespace varnik::platform::automation {

inline constexpr const char* kBusName = "org.varnik.Server";
inline constexpr const char* kFactoryPath = "/org/varnik/Server";

struct ClassFactory {
  const Coclass* coclass = nullptr;
  // Makes an object; runs on the new object's apartment.
  std::function<std::unique_ptr<AutomationObject>(ObjectHost&)> create;
};

// The introspection of the server's own interfaces (org.varnik.Server, org.varnik.Object).
std::string serverInterfacesXml();

class BusServer {
 public:
  struct Options {
    std::string busName = kBusName;
    // Started for a client: end after the last object has been released.
    bool exitAfterLastRelease = false;
    // Called on the bus thread once the server has stopped on its own (last release in
    // automation mode, the bus lost) or after shutdown. Given before start, as everything the
    // bus thread reads.
    std::function<void()> onStopped;
    // With exitAfterLastRelease: a server that has made no object by this time after its
    // start ends, as it would after its last release (one started by the bus only to be
    // introspected or asked for its type information). Zero: it waits for its first object.
    std::chrono::milliseconds exitWithoutObjectAfter = std::chrono::seconds(30);
  };

  BusServer(const TypeLibrary& library, std::vector<ClassFactory> factories, Options options);
  ~BusServer();  // shutdown()
  BusServer(const BusServer&) = delete;
  BusServer& operator=(const BusServer&) = delete;

  // Connects (DBUS_STARTER_ADDRESS, else the session bus), takes the bus name and starts the
  // bus thread. Throws std::runtime_error with the reason.
  void start();
  // Runs `fn` on the bus thread with the connection (for other services of the process on
  // the same connection, such as the tray icon).
  void postToBus(std::function<void(sd_bus*)> fn);
  // The orderly end: gives up the name, ends every object (it is asked to cancel what it runs,
  // its queued calls run, then it is destroyed on its apartment) and stops the bus thread.
  // Blocks until done. Idempotent.
  void shutdown();
  // Blocks until the bus thread has ended.
  void wait();

  // How many references to bus messages were given back off the bus thread, in this process
  // (none, as long as sd-bus objects stay on their one thread).
  static std::size_t messagesReleasedOffBusThread();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace varnik::platform::automation
