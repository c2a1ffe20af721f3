// The notification-area icon: a StatusNotifierItem at /StatusNotifierItem with its menu as a
// com.canonical.dbusmenu at /MenuBar (the whole interface a menu library drives: layout,
// properties, single and grouped events and about-to-show requests, and the signals it
// listens to), each served from a table of rows (their properties, dispatch and
// introspection come from the same rows). Both are served only while an
// org.kde.StatusNotifierWatcher is on the bus and has accepted the item: without one the
// process runs without an icon, serves neither object and says so once; a watcher that
// comes later gets the item, one that leaves takes it off the bus. Everything here runs on
// the bus thread; a menu item's action is handed to the caller's poster.
#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/automation/bus_handles.hpp"

namespace varnik::platform::automation {

struct TrayMenuItem {
  std::string label;  // "" with separator set
  bool separator = false;
  std::function<void()> onClick;
};

class TrayIcon {
 public:
  TrayIcon(std::string id, std::string toolTip, std::vector<TrayMenuItem> items);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // On the bus thread: looks for the watcher and, while there is one, serves the item and its
  // menu and registers with it.
  void install(sd_bus* bus);
  // On the bus thread: takes the item and its menu off the bus and stops looking.
  void remove();

  static constexpr const char* kItemPath = "/StatusNotifierItem";
  static constexpr const char* kMenuPath = "/MenuBar";
  static constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";

 private:
  static const sd_bus_vtable* itemTable();
  static const sd_bus_vtable* menuTable();
  static int onWatcherOwner(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int onWatcherChanged(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int onRegistered(sd_bus_message* m, void* userdata, sd_bus_error* error);
  void askForWatcher();
  void serveAndRegister();
  void withdraw();
  void noIcon(const char* why);

  bool knownItem(std::int32_t id) const;
  int getLayout(sd_bus_message* m);
  int getGroupProperties(sd_bus_message* m);
  int getProperty(sd_bus_message* m);
  int event(sd_bus_message* m);
  int eventGroup(sd_bus_message* m);
  int aboutToShowGroup(sd_bus_message* m);
  void click(std::int32_t id, const char* eventId);
  int appendMenuItem(sd_bus_message* reply, std::int32_t id, std::int32_t depth, const std::vector<std::string>& names);
  int appendMenuItemProperties(sd_bus_message* reply, std::int32_t id, const std::vector<std::string>& names);

  std::string id_;
  std::string toolTip_;
  std::vector<TrayMenuItem> items_;  // menu ids 1..n; 0 is the root
  sd_bus* bus_ = nullptr;
  SlotHandle watchSlot_;  // the watcher coming and going
  SlotHandle ownerSlot_;  // the question whether one is there
  SlotHandle itemSlot_;
  SlotHandle menuSlot_;
  SlotHandle registerSlot_;
  bool saidNoIcon_ = false;
};

}  // namespace varnik::platform::automation
