// The notification-area icon: a StatusNotifierItem at /StatusNotifierItem with its menu as a
// com.canonical.dbusmenu at /MenuBar, each served from a table of rows (their properties,
// dispatch and introspection come from the same rows), registered with
// org.kde.StatusNotifierWatcher when one is on the bus (without one the process runs without
// an icon and says so once). Everything here runs on the bus thread; a menu item's action is
// handed to the caller's poster.
#pragma once

#include <systemd/sd-bus.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/automation/bus_handles.hpp"

namespace varnik::platform::automation {

struct TrayMenuItem {
  std::string label;       // "" with separator set
  bool separator = false;
  std::function<void()> onClick;
};

class TrayIcon {
 public:
  TrayIcon(std::string id, std::string toolTip, std::vector<TrayMenuItem> items);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // On the bus thread: serves the item and its menu and registers with the watcher.
  void install(sd_bus* bus);
  // On the bus thread: takes the item and its menu off the bus.
  void remove();

  static constexpr const char* kItemPath = "/StatusNotifierItem";
  static constexpr const char* kMenuPath = "/MenuBar";

 private:
  static const sd_bus_vtable* itemTable();
  static const sd_bus_vtable* menuTable();
  static int onRegistered(sd_bus_message* m, void* userdata, sd_bus_error* error);
  int getLayout(sd_bus_message* m);
  int getGroupProperties(sd_bus_message* m);
  int event(sd_bus_message* m);
  int appendMenuItem(sd_bus_message* reply, int id);
  int appendMenuItemProperties(sd_bus_message* reply, int id);

  std::string id_;
  std::string toolTip_;
  std::vector<TrayMenuItem> items_;  // menu ids 1..n; 0 is the root
  sd_bus* bus_ = nullptr;
  SlotHandle itemSlot_;
  SlotHandle menuSlot_;
  SlotHandle registerSlot_;
};

}  // namespace varnik::platform::automation
