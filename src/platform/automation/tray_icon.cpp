#include "platform/automation/tray_icon.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>


namespace varnik::platform::automation {

namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

TrayIcon& trayOf(void* userdata) { return *static_cast<TrayIcon*>(userdata); }

// A click, the wheel or the host's request for the menu: answered, nothing of our own shows
// (the host opens the menu on a right click).
int ignoreCall(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, ""); }

int appendText(sd_bus_message* reply, const char* value) { return sd_bus_message_append(reply, "s", value); }

// A text property that never changes.
template <const char* Text>
int constantText(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
  return appendText(reply, Text);
}
constexpr char kApplicationStatus[] = "ApplicationStatus";
constexpr char kActive[] = "Active";
constexpr char kPrinter[] = "printer";
constexpr char kLeftToRight[] = "ltr";
constexpr char kNormal[] = "normal";

}  // namespace

TrayIcon::TrayIcon(std::string id, std::string toolTip, std::vector<TrayMenuItem> items)
    : id_(std::move(id)), toolTip_(std::move(toolTip)), items_(std::move(items)) {}

TrayIcon::~TrayIcon() { remove(); }

// The item's rows: its properties (read through org.freedesktop.DBus.Properties) and methods.
const sd_bus_vtable* TrayIcon::itemTable() {
  static const sd_bus_vtable table[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_PROPERTY("Category", "s", constantText<kApplicationStatus>, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Id", "s",
                      [](sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void* u, sd_bus_error*) {
                        return appendText(r, trayOf(u).id_.c_str());
                      },
                      0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Title", "s",
                      [](sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void* u, sd_bus_error*) {
                        return appendText(r, trayOf(u).toolTip_.c_str());
                      },
                      0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Status", "s", constantText<kActive>, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("IconName", "s", constantText<kPrinter>, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      // (icon name, icon pixmaps, title, description)
      SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)",
                      [](sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void* u, sd_bus_error*) {
                        return sd_bus_message_append(r, "(sa(iiay)ss)", kPrinter, 0, trayOf(u).toolTip_.c_str(), "");
                      },
                      0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("ItemIsMenu", "b",
                      [](sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void*, sd_bus_error*) {
                        return sd_bus_message_append(r, "b", 0);
                      },
                      0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Menu", "o",
                      [](sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void*, sd_bus_error*) {
                        return sd_bus_message_append(r, "o", kMenuPath);
                      },
                      0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("WindowId", "i",
                      [](sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void*, sd_bus_error*) {
                        return sd_bus_message_append(r, "i", 0);
                      },
                      0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_METHOD_WITH_NAMES("Activate", "ii", SD_BUS_PARAM(x) SD_BUS_PARAM(y), "", , ignoreCall, 0),
      SD_BUS_METHOD_WITH_NAMES("SecondaryActivate", "ii", SD_BUS_PARAM(x) SD_BUS_PARAM(y), "", , ignoreCall, 0),
      SD_BUS_METHOD_WITH_NAMES("ContextMenu", "ii", SD_BUS_PARAM(x) SD_BUS_PARAM(y), "", , ignoreCall, 0),
      SD_BUS_METHOD_WITH_NAMES("Scroll", "is", SD_BUS_PARAM(delta) SD_BUS_PARAM(orientation), "", , ignoreCall, 0),
      SD_BUS_VTABLE_END,
  };
  return table;
}

// The menu's rows.
const sd_bus_vtable* TrayIcon::menuTable() {
  static const sd_bus_vtable table[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_PROPERTY("Version", "u",
                      [](sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void*, sd_bus_error*) {
                        return sd_bus_message_append(r, "u", 3u);
                      },
                      0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("TextDirection", "s", constantText<kLeftToRight>, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Status", "s", constantText<kNormal>, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("IconThemePath", "as",
                      [](sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void*, sd_bus_error*) {
                        return sd_bus_message_append(r, "as", 0);
                      },
                      0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_METHOD_WITH_NAMES("GetLayout", "iias", SD_BUS_PARAM(parentId) SD_BUS_PARAM(recursionDepth)
                               SD_BUS_PARAM(propertyNames), "u(ia{sv}av)", SD_BUS_PARAM(revision) SD_BUS_PARAM(layout),
                               [](sd_bus_message* m, void* u, sd_bus_error*) { return trayOf(u).getLayout(m); }, 0),
      SD_BUS_METHOD_WITH_NAMES("GetGroupProperties", "aias", SD_BUS_PARAM(ids) SD_BUS_PARAM(propertyNames),
                               "a(ia{sv})", SD_BUS_PARAM(properties),
                               [](sd_bus_message* m, void* u, sd_bus_error*) { return trayOf(u).getGroupProperties(m); },
                               0),
      SD_BUS_METHOD_WITH_NAMES("Event", "isvu", SD_BUS_PARAM(id) SD_BUS_PARAM(eventId) SD_BUS_PARAM(data)
                               SD_BUS_PARAM(timestamp), "", ,
                               [](sd_bus_message* m, void* u, sd_bus_error*) { return trayOf(u).event(m); }, 0),
      SD_BUS_METHOD_WITH_NAMES("AboutToShow", "i", SD_BUS_PARAM(id), "b", SD_BUS_PARAM(needUpdate),
                               [](sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "b", 0); },
                               0),
      SD_BUS_VTABLE_END,
  };
  return table;
}

void TrayIcon::install(sd_bus* bus) {
  bus_ = bus;
  int r = sd_bus_add_object_vtable(bus, itemSlot_.out(), kItemPath, kItemInterface, itemTable(), this);
  if (r >= 0) r = sd_bus_add_object_vtable(bus, menuSlot_.out(), kMenuPath, kMenuInterface, menuTable(), this);
  if (r < 0) {
    std::fprintf(stderr, "varnik-server: the tray icon could not be served: %s\n", std::strerror(-r));
    return;
  }
  const char* unique = nullptr;
  sd_bus_get_unique_name(bus, &unique);
  r = sd_bus_call_method_async(bus, registerSlot_.out(), "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                               "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem", &TrayIcon::onRegistered,
                               this, "s", unique != nullptr ? unique : "");
  if (r < 0) std::fprintf(stderr, "varnik-server: the tray icon could not be registered: %s\n", std::strerror(-r));
}

void TrayIcon::remove() {
  registerSlot_.reset();
  itemSlot_.reset();
  menuSlot_.reset();
  bus_ = nullptr;
}

int TrayIcon::onRegistered(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<TrayIcon*>(userdata);
  if (const sd_bus_error* e = sd_bus_message_get_error(m)) {
    std::fprintf(stderr, "varnik-server: no status notifier watcher on the bus (%s); running without a tray icon\n",
                 e->message != nullptr ? e->message : e->name);
  }
  self->registerSlot_.reset();
  return 1;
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

int TrayIcon::getLayout(sd_bus_message* m) {
  std::int32_t parent = 0;
  if (sd_bus_message_read(m, "i", &parent) < 0) return -EINVAL;
  if (parent < 0 || parent > static_cast<int>(items_.size()))
    return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "No such item");
  MessageHandle reply;
  int r = sd_bus_message_new_method_return(m, reply.out());
  if (r < 0) return r;
  sd_bus_message_append(reply.get(), "u", 1u);
  appendMenuItem(reply.get(), parent);
  r = sd_bus_send(nullptr, reply.get(), nullptr);
  return r < 0 ? r : 1;
}

int TrayIcon::getGroupProperties(sd_bus_message* m) {
  MessageHandle reply;
  int r = sd_bus_message_new_method_return(m, reply.out());
  if (r < 0) return r;
  sd_bus_message_open_container(reply.get(), 'a', "(ia{sv})");
  const void* ids = nullptr;
  std::size_t size = 0;
  if (sd_bus_message_read_array(m, 'i', &ids, &size) >= 0) {
    for (std::size_t i = 0; i < size / sizeof(std::int32_t); ++i) {
      const std::int32_t id = static_cast<const std::int32_t*>(ids)[i];
      if (id < 0 || id > static_cast<int>(items_.size())) continue;
      sd_bus_message_open_container(reply.get(), 'r', "ia{sv}");
      sd_bus_message_append(reply.get(), "i", id);
      appendMenuItemProperties(reply.get(), id);
      sd_bus_message_close_container(reply.get());
    }
  }
  sd_bus_message_close_container(reply.get());
  r = sd_bus_send(nullptr, reply.get(), nullptr);
  return r < 0 ? r : 1;
}

int TrayIcon::event(sd_bus_message* m) {
  std::int32_t id = 0;
  const char* eventId = nullptr;
  if (sd_bus_message_read(m, "is", &id, &eventId) < 0) return -EINVAL;
  const int r = sd_bus_reply_method_return(m, "");
  if (eventId != nullptr && std::strcmp(eventId, "clicked") == 0 && id >= 1 && id <= static_cast<int>(items_.size())) {
    const TrayMenuItem& item = items_[static_cast<std::size_t>(id - 1)];
    if (!item.separator && item.onClick) item.onClick();
  }
  return r;
}

}  // namespace varnik::platform::automation
