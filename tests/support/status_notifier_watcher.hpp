// A stand-in org.kde.StatusNotifierWatcher on a test's private bus: owns the name while it
// lives and records the item that registers last.
#pragma once

#include <systemd/sd-bus.h>

#include <string>

#include "support/bus_rig.hpp"

namespace varnik::testing {

// Nothing here runs the connection by itself: a registration is answered only while the test runs
// `client`, for example with processUntil.
struct StatusNotifierWatcher {
  explicit StatusNotifierWatcher(const std::string& address) : client(address) {
    sd_bus_request_name(client.bus(), "org.kde.StatusNotifierWatcher", 0);
    sd_bus_add_object(client.bus(), slot.out(), "/StatusNotifierWatcher", &StatusNotifierWatcher::onCall, this);
  }
  // The object's address is registered as the callback's userdata, so it must not be copied.
  StatusNotifierWatcher(const StatusNotifierWatcher&) = delete;
  StatusNotifierWatcher& operator=(const StatusNotifierWatcher&) = delete;

  static int onCall(sd_bus_message* m, void* userdata, sd_bus_error*) {
    // Returning 0 leaves any other call unhandled, so that sd-bus goes on to answer it.
    if (!sd_bus_message_is_method_call(m, "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem")) return 0;
    const char* service = nullptr;
    sd_bus_message_read(m, "s", &service);
    // The text read belongs to the message, so it is copied before the callback returns.
    static_cast<StatusNotifierWatcher*>(userdata)->registered = service != nullptr ? service : "";
    static_cast<StatusNotifierWatcher*>(userdata)->sender = sd_bus_message_get_sender(m);
    return sd_bus_reply_method_return(m, "");
  }

  BusClient client;
  // Declared after `client`, so it is released first, while the connection still exists.
  SlotHandle slot;
  std::string registered, sender;
};

}  // namespace varnik::testing
