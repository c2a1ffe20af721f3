#include "platform/automation/tray_icon.hpp"

#include <cstdio>
#include <cstring>

#include "platform/automation/bus_names.hpp"

namespace varnik::platform::automation {

namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kIconName = "printer";

const char* const kItemProperties[] = {"Category", "Id",         "Title", "Status",  "IconName",
                                       "ToolTip",  "ItemIsMenu", "Menu",  "WindowId"};
const char* const kMenuProperties[] = {"Version", "TextDirection", "Status", "IconThemePath"};

int appendStringVariant(sd_bus_message* m, const char* value) { return sd_bus_message_append(m, "v", "s", value); }

}  // namespace

TrayIcon::TrayIcon(std::string id, std::string toolTip, std::vector<TrayMenuItem> items)
    : id_(std::move(id)), toolTip_(std::move(toolTip)), items_(std::move(items)) {}

TrayIcon::~TrayIcon() { remove(); }

void TrayIcon::install(sd_bus* bus) {
  bus_ = bus;
  sd_bus_add_object(bus, &itemSlot_, kItemPath, &TrayIcon::onItem, this);
  sd_bus_add_object(bus, &menuSlot_, kMenuPath, &TrayIcon::onMenu, this);
  const char* unique = nullptr;
  sd_bus_get_unique_name(bus, &unique);
  const int r = sd_bus_call_method_async(bus, &registerSlot_, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                         "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem",
                                         &TrayIcon::onRegistered, this, "s", unique != nullptr ? unique : "");
  if (r < 0) std::fprintf(stderr, "varnik-server: the tray icon could not be registered: %s\n", std::strerror(-r));
}

void TrayIcon::remove() {
  registerSlot_ = sd_bus_slot_unref(registerSlot_);
  itemSlot_ = sd_bus_slot_unref(itemSlot_);
  menuSlot_ = sd_bus_slot_unref(menuSlot_);
  bus_ = nullptr;
}

int TrayIcon::onRegistered(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<TrayIcon*>(userdata);
  self->registerSlot_ = sd_bus_slot_unref(self->registerSlot_);
  if (const sd_bus_error* e = sd_bus_message_get_error(m)) {
    std::fprintf(stderr, "varnik-server: no status notifier watcher on the bus (%s); running without a tray icon\n",
                 e->message != nullptr ? e->message : e->name);
  }
  return 1;
}

int TrayIcon::onItem(sd_bus_message* m, void* userdata, sd_bus_error*) {
  return static_cast<TrayIcon*>(userdata)->itemCall(m);
}

int TrayIcon::onMenu(sd_bus_message* m, void* userdata, sd_bus_error*) {
  return static_cast<TrayIcon*>(userdata)->menuCall(m);
}

// ---------------------------------------------------------------------------------------
// Properties of both objects, read through org.freedesktop.DBus.Properties.

namespace {

using Appender = int (TrayIcon::*)(sd_bus_message*, const std::string&);

template <std::size_t N>
int propertiesCall(TrayIcon& self, Appender append, const char* iface, const char* const (&names)[N],
                   sd_bus_message* m) {
  const char* member = sd_bus_message_get_member(m);
  const char* askedIface = nullptr;
  if (same(member, "Get")) {
    const char* name = nullptr;
    if (sd_bus_message_read(m, "ss", &askedIface, &name) < 0) return -EINVAL;
    sd_bus_message* reply = nullptr;
    sd_bus_message_new_method_return(m, &reply);
    int r = (self.*append)(reply, name);
    if (r == 0) {
      sd_bus_message_unref(reply);
      return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_UNKNOWN_PROPERTY, "No such property: %s", name);
    }
    if (r > 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r < 0 ? r : 1;
  }
  if (same(member, "GetAll")) {
    if (sd_bus_message_read(m, "s", &askedIface) < 0) return -EINVAL;
    sd_bus_message* reply = nullptr;
    sd_bus_message_new_method_return(m, &reply);
    sd_bus_message_open_container(reply, 'a', "{sv}");
    if (askedIface == nullptr || *askedIface == '\0' || same(askedIface, iface)) {
      for (const char* name : names) {
        sd_bus_message_open_container(reply, 'e', "sv");
        sd_bus_message_append(reply, "s", name);
        (self.*append)(reply, name);
        sd_bus_message_close_container(reply);
      }
    }
    sd_bus_message_close_container(reply);
    const int r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r < 0 ? r : 1;
  }
  if (same(member, "Set")) return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_PROPERTY_READ_ONLY, "Read-only");
  return 0;
}

}  // namespace

// Appends the property's value as a variant: 1, or 0 when there is no such property.
int TrayIcon::appendItemProperty(sd_bus_message* reply, const std::string& name) {
  if (name == "Category") return appendStringVariant(reply, "ApplicationStatus") >= 0;
  if (name == "Id") return appendStringVariant(reply, id_.c_str()) >= 0;
  if (name == "Title") return appendStringVariant(reply, toolTip_.c_str()) >= 0;
  if (name == "Status") return appendStringVariant(reply, "Active") >= 0;
  if (name == "IconName") return appendStringVariant(reply, kIconName) >= 0;
  if (name == "ItemIsMenu") return sd_bus_message_append(reply, "v", "b", 0) >= 0;
  if (name == "Menu") return sd_bus_message_append(reply, "v", "o", kMenuPath) >= 0;
  if (name == "WindowId") return sd_bus_message_append(reply, "v", "i", 0) >= 0;
  if (name == "ToolTip") {
    // (icon name, icon pixmaps, title, description)
    return sd_bus_message_append(reply, "v", "(sa(iiay)ss)", kIconName, 0, toolTip_.c_str(), "") >= 0;
  }
  return 0;
}

int TrayIcon::appendMenuProperty(sd_bus_message* reply, const std::string& name) {
  if (name == "Version") return sd_bus_message_append(reply, "v", "u", 3u) >= 0;
  if (name == "TextDirection") return appendStringVariant(reply, "ltr") >= 0;
  if (name == "Status") return appendStringVariant(reply, "normal") >= 0;
  if (name == "IconThemePath") return sd_bus_message_append(reply, "v", "as", 0) >= 0;
  return 0;
}

int TrayIcon::itemCall(sd_bus_message* m) {
  const char* iface = sd_bus_message_get_interface(m);
  const char* member = sd_bus_message_get_member(m);
  if (same(iface, kProperties)) return propertiesCall(*this, &TrayIcon::appendItemProperty, kItemInterface, kItemProperties, m);
  if (same(iface, kItemInterface)) {
    // A left click, a middle click and the wheel do nothing; the host opens the menu on a
    // right click (ContextMenu is answered without showing anything of our own).
    if (same(member, "Activate") || same(member, "SecondaryActivate") || same(member, "ContextMenu") ||
        same(member, "Scroll"))
      return sd_bus_reply_method_return(m, "");
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// The menu

int TrayIcon::appendMenuItemProperties(sd_bus_message* reply, int id) {
  sd_bus_message_open_container(reply, 'a', "{sv}");
  if (id == 0) {
    sd_bus_message_append(reply, "{sv}", "children-display", "s", "submenu");
  } else {
    const TrayMenuItem& item = items_[static_cast<std::size_t>(id - 1)];
    if (item.separator) {
      sd_bus_message_append(reply, "{sv}", "type", "s", "separator");
    } else {
      sd_bus_message_append(reply, "{sv}", "label", "s", item.label.c_str());
      sd_bus_message_append(reply, "{sv}", "enabled", "b", 1);
      sd_bus_message_append(reply, "{sv}", "visible", "b", 1);
    }
  }
  return sd_bus_message_close_container(reply);
}

// (ia{sv}av): the item, its properties and, for the root, its children as variants.
int TrayIcon::appendMenuItem(sd_bus_message* reply, int id) {
  sd_bus_message_open_container(reply, 'r', "ia{sv}av");
  sd_bus_message_append(reply, "i", id);
  appendMenuItemProperties(reply, id);
  sd_bus_message_open_container(reply, 'a', "v");
  if (id == 0) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      sd_bus_message_open_container(reply, 'v', "(ia{sv}av)");
      appendMenuItem(reply, static_cast<int>(i + 1));
      sd_bus_message_close_container(reply);
    }
  }
  sd_bus_message_close_container(reply);
  return sd_bus_message_close_container(reply);
}

int TrayIcon::menuCall(sd_bus_message* m) {
  const char* iface = sd_bus_message_get_interface(m);
  const char* member = sd_bus_message_get_member(m);
  if (same(iface, kProperties)) return propertiesCall(*this, &TrayIcon::appendMenuProperty, kMenuInterface, kMenuProperties, m);
  if (!same(iface, kMenuInterface)) return 0;
  const int last = static_cast<int>(items_.size());
  if (same(member, "GetLayout")) {
    std::int32_t parent = 0;
    if (sd_bus_message_read(m, "i", &parent) < 0) return -EINVAL;
    if (parent < 0 || parent > last) return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "No such item");
    sd_bus_message* reply = nullptr;
    sd_bus_message_new_method_return(m, &reply);
    sd_bus_message_append(reply, "u", 1u);
    appendMenuItem(reply, parent);
    const int r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r < 0 ? r : 1;
  }
  if (same(member, "GetGroupProperties")) {
    sd_bus_message* reply = nullptr;
    sd_bus_message_new_method_return(m, &reply);
    sd_bus_message_open_container(reply, 'a', "(ia{sv})");
    const void* ids = nullptr;
    std::size_t size = 0;
    if (sd_bus_message_read_array(m, 'i', &ids, &size) >= 0) {
      for (std::size_t i = 0; i < size / sizeof(std::int32_t); ++i) {
        const std::int32_t id = static_cast<const std::int32_t*>(ids)[i];
        if (id < 0 || id > last) continue;
        sd_bus_message_open_container(reply, 'r', "ia{sv}");
        sd_bus_message_append(reply, "i", id);
        appendMenuItemProperties(reply, id);
        sd_bus_message_close_container(reply);
      }
    }
    sd_bus_message_close_container(reply);
    const int r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r < 0 ? r : 1;
  }
  if (same(member, "Event")) {
    std::int32_t id = 0;
    const char* eventId = nullptr;
    if (sd_bus_message_read(m, "is", &id, &eventId) < 0) return -EINVAL;
    const int r = sd_bus_reply_method_return(m, "");
    if (same(eventId, "clicked") && id >= 1 && id <= last) {
      const TrayMenuItem& item = items_[static_cast<std::size_t>(id - 1)];
      if (!item.separator && item.onClick) item.onClick();
    }
    return r;
  }
  if (same(member, "AboutToShow")) return sd_bus_reply_method_return(m, "b", 0);
  return 0;
}

}  // namespace varnik::platform::automation
