// The notification-area icon: a StatusNotifierItem at /StatusNotifierItem with its menu as a
// com.canonical.dbusmenu at /MenuBar, registered with org.kde.StatusNotifierWatcher when one
// is on the bus (without one the process runs without an icon and says so once). Everything
// here runs on the bus thread; a menu item's action is handed to the caller's poster.
#pragma once

#include <systemd/sd-bus.h>

#include <functional>
#include <string>
#include <vector>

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
  static int onItem(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int onMenu(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int onRegistered(sd_bus_message* m, void* userdata, sd_bus_error* error);
  int itemCall(sd_bus_message* m);
  int menuCall(sd_bus_message* m);
  int appendItemProperty(sd_bus_message* reply, const std::string& name);
  int appendMenuProperty(sd_bus_message* reply, const std::string& name);
  int appendMenuItem(sd_bus_message* reply, int id);
  int appendMenuItemProperties(sd_bus_message* reply, int id);

  std::string id_;
  std::string toolTip_;
  std::vector<TrayMenuItem> items_;  // menu ids 1..n; 0 is the root
  sd_bus* bus_ = nullptr;
  sd_bus_slot* itemSlot_ = nullptr;
  sd_bus_slot* menuSlot_ = nullptr;
  sd_bus_slot* registerSlot_ = nullptr;
};

}  // namespace varnik::platform::automation
