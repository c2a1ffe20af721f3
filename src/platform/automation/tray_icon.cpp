/*
 * Shows a tray icon with a fixed menu by serving two D-Bus objects, the item and its menu, and
 * telling the status notifier watcher about them. install() follows the watcher's name and then
 * asks who owns it; either answer leads to serveAndRegister() when there is a watcher, and to
 * noIcon() when there is none. From then on the tray host drives everything: it reads properties
 * and layout through the two tables, and a click arrives at event() or eventGroup() and runs the
 * item's action. The slots tie each callback to this object, so dropping them is what ends the
 * service.
 */
#include "platform/automation/tray_icon.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace varnik::platform::automation {

namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

// Valid only for callbacks registered with the TrayIcon itself as userdata, as every registration
// here does with `this`.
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
// Named arrays, because a string literal cannot be a template argument of constantText.
constexpr char kApplicationStatus[] = "ApplicationStatus";
constexpr char kActive[] = "Active";
constexpr char kPrinter[] = "printer";
constexpr char kLeftToRight[] = "ltr";
constexpr char kNormal[] = "normal";

// The menu's layout never changes, so its revision stays.
constexpr std::uint32_t kLayoutRevision = 1;

// Sends the error reply itself, so a handler returns its result at once and must not reply again.
int noSuchItem(sd_bus_message* m, std::int32_t id) {
  return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "No menu item with id %d", id);
}

}  // namespace

TrayIcon::TrayIcon(std::string id, std::string toolTip, std::vector<TrayMenuItem> items)
    : id_(std::move(id)), toolTip_(std::move(toolTip)), items_(std::move(items)) {}

TrayIcon::~TrayIcon() { remove(); }

// The item's rows: its properties (read through org.freedesktop.DBus.Properties) and methods.
const sd_bus_vtable* TrayIcon::itemTable() {
  // Static because sd-bus keeps using the table for as long as the object is served. The table
  // holds nothing of one icon: each callback finds its icon through the userdata. The const flag
  // tells clients that they may cache a value, so a property that starts to change needs another
  // flag and a change signal.
  static const sd_bus_vtable table[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_PROPERTY("Category", "s", constantText<kApplicationStatus>, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY(
          "Id", "s",
          [](sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void* u, sd_bus_error*) {
            return appendText(r, trayOf(u).id_.c_str());
          },
          0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY(
          "Title", "s",
          [](sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void* u, sd_bus_error*) {
            return appendText(r, trayOf(u).toolTip_.c_str());
          },
          0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Status", "s", constantText<kActive>, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("IconName", "s", constantText<kPrinter>, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      // (icon name, icon pixmaps, title, description)
      SD_BUS_PROPERTY(
          "ToolTip", "(sa(iiay)ss)",
          [](sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void* u, sd_bus_error*) {
            // The 0 is the element count of the pixmap array, so no pixmap fields follow it; the
            // tool tip's text goes in as the title and the description stays empty.
            return sd_bus_message_append(r, "(sa(iiay)ss)", kPrinter, 0, trayOf(u).toolTip_.c_str(), "");
          },
          0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY(
          "ItemIsMenu", "b",
          [](sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void*, sd_bus_error*) {
            return sd_bus_message_append(r, "b", 0);
          },
          0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY(
          "Menu", "o",
          [](sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void*, sd_bus_error*) {
            // Points the host at the second object, which is why serveAndRegister() has to serve
            // both.
            return sd_bus_message_append(r, "o", kMenuPath);
          },
          0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY(
          "WindowId", "i",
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

// The menu's rows: what a menu library reads and calls, and the signals it listens to (the
// menu never changes, so they are declared and never sent).
const sd_bus_vtable* TrayIcon::menuTable() {
  // The same rules as for the item's table. The handlers that need the menu's items forward to
  // member functions; the rest answer with constants.
  static const sd_bus_vtable table[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_PROPERTY(
          "Version", "u",
          [](sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void*, sd_bus_error*) {
            return sd_bus_message_append(r, "u", 3u);
          },
          0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("TextDirection", "s", constantText<kLeftToRight>, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Status", "s", constantText<kNormal>, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY(
          "IconThemePath", "as",
          [](sd_bus*, const char*, const char*, const char*, sd_bus_message* r, void*, sd_bus_error*) {
            // An array with zero elements: no extra icon folders.
            return sd_bus_message_append(r, "as", 0);
          },
          0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_METHOD_WITH_NAMES(
          "GetLayout", "iias", SD_BUS_PARAM(parentId) SD_BUS_PARAM(recursionDepth) SD_BUS_PARAM(propertyNames),
          "u(ia{sv}av)", SD_BUS_PARAM(revision) SD_BUS_PARAM(layout),
          [](sd_bus_message* m, void* u, sd_bus_error*) { return trayOf(u).getLayout(m); }, 0),
      SD_BUS_METHOD_WITH_NAMES(
          "GetGroupProperties", "aias", SD_BUS_PARAM(ids) SD_BUS_PARAM(propertyNames), "a(ia{sv})",
          SD_BUS_PARAM(properties),
          [](sd_bus_message* m, void* u, sd_bus_error*) { return trayOf(u).getGroupProperties(m); }, 0),
      SD_BUS_METHOD_WITH_NAMES(
          "GetProperty", "is", SD_BUS_PARAM(id) SD_BUS_PARAM(name), "v", SD_BUS_PARAM(value),
          [](sd_bus_message* m, void* u, sd_bus_error*) { return trayOf(u).getProperty(m); }, 0),
      SD_BUS_METHOD_WITH_NAMES(
          "Event", "isvu", SD_BUS_PARAM(id) SD_BUS_PARAM(eventId) SD_BUS_PARAM(data) SD_BUS_PARAM(timestamp), "", ,
          [](sd_bus_message* m, void* u, sd_bus_error*) { return trayOf(u).event(m); }, 0),
      SD_BUS_METHOD_WITH_NAMES(
          "EventGroup", "a(isvu)", SD_BUS_PARAM(events), "ai", SD_BUS_PARAM(idErrors),
          [](sd_bus_message* m, void* u, sd_bus_error*) { return trayOf(u).eventGroup(m); }, 0),
      SD_BUS_METHOD_WITH_NAMES(
          "AboutToShow", "i", SD_BUS_PARAM(id), "b", SD_BUS_PARAM(needUpdate),
          [](sd_bus_message* m, void* u, sd_bus_error*) {
            std::int32_t id = 0;
            // A negative errno returned from a handler is turned into an error reply by sd-bus, so
            // nothing is sent here.
            if (sd_bus_message_read(m, "i", &id) < 0) return -EINVAL;
            if (!trayOf(u).knownItem(id)) return noSuchItem(m, id);
            // False: the layout the host already has is still right.
            return sd_bus_reply_method_return(m, "b", 0);
          },
          0),
      SD_BUS_METHOD_WITH_NAMES(
          "AboutToShowGroup", "ai", SD_BUS_PARAM(ids), "aiai", SD_BUS_PARAM(updatesNeeded) SD_BUS_PARAM(idErrors),
          [](sd_bus_message* m, void* u, sd_bus_error*) { return trayOf(u).aboutToShowGroup(m); }, 0),
      SD_BUS_SIGNAL_WITH_NAMES("ItemsPropertiesUpdated", "a(ia{sv})a(ias)",
                               SD_BUS_PARAM(updatedProps) SD_BUS_PARAM(removedProps), 0),
      SD_BUS_SIGNAL_WITH_NAMES("LayoutUpdated", "ui", SD_BUS_PARAM(revision) SD_BUS_PARAM(parent), 0),
      SD_BUS_SIGNAL_WITH_NAMES("ItemActivationRequested", "iu", SD_BUS_PARAM(id) SD_BUS_PARAM(timestamp), 0),
      SD_BUS_VTABLE_END,
  };
  return table;
}

// The watcher is looked for once its coming and going is followed, so neither is missed.
void TrayIcon::install(sd_bus* bus) {
  bus_ = bus;
  // The arg0 condition limits the signal to this one name; without it each name that comes or goes
  // on the bus would wake the handler.
  const std::string match = std::string(
                                "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                                "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
                            kWatcherName + "'";
  const int r = sd_bus_add_match_async(
      bus, watchSlot_.out(), match.c_str(), &TrayIcon::onWatcherChanged,
      [](sd_bus_message*, void* u, sd_bus_error*) {
        // Runs when the bus has answered the match request, and asks whatever that answer was. A
        // watcher that appears after this point is reported by the match, one that was there
        // before by the query.
        trayOf(u).askForWatcher();
        return 1;
      },
      this);
  if (r < 0) {
    std::fprintf(stderr, "varnik-server: the status notifier watcher cannot be followed: %s\n", std::strerror(-r));
    // Without the match a watcher that is already running can still be found, but one that starts
    // later is not noticed.
    askForWatcher();
  }
}

void TrayIcon::remove() {
  // The match and the pending query go first, so that neither can call serveAndRegister() again
  // after the objects are withdrawn. The destructor relies on this too, since the callbacks hold a
  // plain pointer to the icon.
  watchSlot_.reset();
  ownerSlot_.reset();
  withdraw();
  // From here askForWatcher() and serveAndRegister() return at once, until another install().
  bus_ = nullptr;
}

void TrayIcon::askForWatcher() {
  if (bus_ == nullptr) return;
  // Asynchronous, so the bus loop is not held up; the answer comes to onWatcherOwner(). Keeping
  // the slot lets remove() cancel a query that is still open.
  const int r = sd_bus_call_method_async(bus_, ownerSlot_.out(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                         "org.freedesktop.DBus", "GetNameOwner", &TrayIcon::onWatcherOwner, this, "s",
                                         kWatcherName);
  if (r < 0) noIcon(std::strerror(-r));
}

int TrayIcon::onWatcherOwner(sd_bus_message* m, void* userdata, sd_bus_error*) {
  TrayIcon& self = trayOf(userdata);
  // The bus answers with an error when nobody owns the name, so this is the ordinary case on a
  // desktop without a tray.
  if (const sd_bus_error* e = sd_bus_message_get_error(m)) {
    self.noIcon(e->message != nullptr ? e->message : e->name);
  } else {
    self.serveAndRegister();
  }
  return 1;
}

int TrayIcon::onWatcherChanged(sd_bus_message* m, void* userdata, sd_bus_error*) {
  const char *name = nullptr, *oldOwner = nullptr, *newOwner = nullptr;
  if (sd_bus_message_read(m, "sss", &name, &oldOwner, &newOwner) < 0) return 0;
  TrayIcon& self = trayOf(userdata);
  // An empty new owner means that the name was given up. When one watcher replaces another
  // directly, the new owner is not empty and the item is registered again with the newcomer.
  if (newOwner != nullptr && *newOwner != '\0') {
    self.serveAndRegister();
  } else {
    self.withdraw();
    self.noIcon("the watcher left the bus");
  }
  // Zero lets other handlers on this connection see the signal as well.
  return 0;
}

// The objects are served before the watcher hears of the item: it and the hosts read them
// while it registers.
void TrayIcon::serveAndRegister() {
  if (bus_ == nullptr) return;
  int r = 0;
  // The query and the signal can both report the same watcher, and a new watcher can follow an old
  // one. The objects are then served already and only the registration is sent again. The item's
  // slot speaks for both objects, as withdraw() drops them together.
  if (!itemSlot_) {
    r = sd_bus_add_object_vtable(bus_, itemSlot_.out(), kItemPath, kItemInterface, itemTable(), this);
    if (r >= 0) r = sd_bus_add_object_vtable(bus_, menuSlot_.out(), kMenuPath, kMenuInterface, menuTable(), this);
    if (r < 0) {
      // If the menu fails after the item was added, this takes the item away again, so the next
      // attempt starts from nothing.
      withdraw();
      std::fprintf(stderr, "varnik-server: the tray icon could not be served: %s\n", std::strerror(-r));
      return;
    }
  }
  // The item is registered under the connection's unique name, so it needs no well-known name of
  // its own.
  const char* unique = nullptr;
  sd_bus_get_unique_name(bus_, &unique);
  r = sd_bus_call_method_async(bus_, registerSlot_.out(), kWatcherName, "/StatusNotifierWatcher", kWatcherName,
                               "RegisterStatusNotifierItem", &TrayIcon::onRegistered, this, "s",
                               unique != nullptr ? unique : "");
  if (r < 0) {
    withdraw();
    std::fprintf(stderr, "varnik-server: the tray icon could not be registered: %s\n", std::strerror(-r));
  }
}

int TrayIcon::onRegistered(sd_bus_message* m, void* userdata, sd_bus_error*) {
  TrayIcon& self = trayOf(userdata);
  if (const sd_bus_error* e = sd_bus_message_get_error(m)) {
    // A refused registration leaves nobody to read the objects, so they are withdrawn; the next
    // watcher that appears starts over.
    self.withdraw();
    self.noIcon(e->message != nullptr ? e->message : e->name);
  } else {
    // For example, a start without a watcher prints one line; a watcher then appears and accepts
    // the item, which clears the flag; when it leaves, one more line is printed.
    self.saidNoIcon_ = false;  // the next loss of the icon is told again
  }
  return 1;
}

void TrayIcon::withdraw() {
  // Dropping this slot cancels a registration whose reply is still open, so onRegistered() does
  // not run for objects that are no longer served.
  registerSlot_.reset();
  itemSlot_.reset();
  menuSlot_.reset();
}

void TrayIcon::noIcon(const char* why) {
  // Several paths can report the same absence, such as a failed query followed by a watcher that
  // comes and goes without accepting the item; only the first is printed.
  if (saidNoIcon_) return;
  saidNoIcon_ = true;
  std::fprintf(stderr, "varnik-server: no status notifier watcher on the bus (%s); running without a tray icon\n", why);
}

// ---------------------------------------------------------------------------------------
// The menu

bool TrayIcon::knownItem(std::int32_t id) const { return id >= 0 && id <= static_cast<std::int32_t>(items_.size()); }

namespace {

// One property of a menu item: a text or a truth value.
struct ItemProperty {
  const char* name;
  std::string text;
  bool isText;
  bool flag;
};

bool wanted(const std::vector<std::string>& names, const char* name) {
  // An empty list of names asks for all properties.
  if (names.empty()) return true;
  for (const std::string& n : names)
    if (n == name) return true;
  return false;
}

int appendProperty(sd_bus_message* reply, const ItemProperty& p) {
  // Each value is wrapped in a variant, whose inner signature is passed before the value itself.
  // The truth value goes as an int, which is what sd-bus reads for "b".
  return p.isText ? sd_bus_message_append(reply, "v", "s", p.text.c_str())
                  : sd_bus_message_append(reply, "v", "b", p.flag ? 1 : 0);
}

std::vector<std::string> readNames(sd_bus_message* m) {
  std::vector<std::string> names;
  char** strv = nullptr;
  // sd-bus allocates both the array and each string in it and leaves them to the caller, hence the
  // two kinds of free. An empty or unreadable list gives no names, which wanted() takes as all
  // properties.
  if (sd_bus_message_read_strv(m, &strv) >= 0 && strv != nullptr) {
    for (char** s = strv; *s != nullptr; ++s) {
      names.emplace_back(*s);
      std::free(*s);
    }
    std::free(strv);
  }
  return names;
}

std::vector<std::int32_t> readIds(sd_bus_message* m) {
  const void* data = nullptr;
  std::size_t size = 0;
  // The pointer leads into the message's own memory, so the ids are copied out before the message
  // can go. The size is in bytes: 12 bytes make three ids. An empty array may come with a null
  // pointer and gives an empty list.
  if (sd_bus_message_read_array(m, 'i', &data, &size) < 0 || data == nullptr) return {};
  const auto* ids = static_cast<const std::int32_t*>(data);
  return std::vector<std::int32_t>(ids, ids + size / sizeof(std::int32_t));
}

int appendIds(sd_bus_message* reply, const std::vector<std::int32_t>& ids) {
  // The length is again in bytes; an empty list still writes an array, which the reply's signature
  // needs.
  return sd_bus_message_append_array(reply, 'i', ids.data(), ids.size() * sizeof(std::int32_t));
}

// The properties of item `id` (0 is the root).
std::vector<ItemProperty> itemProperties(const std::vector<TrayMenuItem>& items, std::int32_t id) {
  if (id == 0) return {{"children-display", "submenu", true, false}};
  // The caller has checked the id with knownItem() and 0 is handled above, so id 1 is items[0] and
  // the last id is the last element.
  const TrayMenuItem& item = items[static_cast<std::size_t>(id - 1)];
  // A separator has its type and nothing else, so asking for its label finds no property.
  if (item.separator) return {{"type", "separator", true, false}};
  return {{"label", item.label, true, false}, {"enabled", "", false, true}, {"visible", "", false, true}};
}

}  // namespace

int TrayIcon::appendMenuItemProperties(sd_bus_message* reply, std::int32_t id, const std::vector<std::string>& names) {
  // Builds an a{sv} inside whatever container the caller has open. Each container opened must be
  // closed in reverse order, and the array is written even when no name matches.
  sd_bus_message_open_container(reply, 'a', "{sv}");
  for (const ItemProperty& p : itemProperties(items_, id)) {
    if (!wanted(names, p.name)) continue;
    sd_bus_message_open_container(reply, 'e', "sv");
    sd_bus_message_append(reply, "s", p.name);
    appendProperty(reply, p);
    sd_bus_message_close_container(reply);
  }
  return sd_bus_message_close_container(reply);
}

// (ia{sv}av): the item, its properties and, for the root while `depth` allows (-1: all), its
// children as variants.
int TrayIcon::appendMenuItem(sd_bus_message* reply, std::int32_t id, std::int32_t depth,
                             const std::vector<std::string>& names) {
  // A struct is opened with its bare members, while the variant around a child below takes the
  // full type with its parentheses.
  sd_bus_message_open_container(reply, 'r', "ia{sv}av");
  sd_bus_message_append(reply, "i", id);
  appendMenuItemProperties(reply, id, names);
  sd_bus_message_open_container(reply, 'a', "v");
  // Only the root has children, so the recursion is one level deep. With two items, depth 1 gives
  // the root with items 1 and 2; depth 0 gives the root alone. Depth -1 is not 0 either, so it
  // lists them too. In the other cases the child array is written empty, as the signature requires
  // it.
  if (id == 0 && depth != 0) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      sd_bus_message_open_container(reply, 'v', "(ia{sv}av)");
      appendMenuItem(reply, static_cast<std::int32_t>(i + 1), depth - 1, names);
      sd_bus_message_close_container(reply);
    }
  }
  sd_bus_message_close_container(reply);
  return sd_bus_message_close_container(reply);
}

int TrayIcon::getLayout(sd_bus_message* m) {
  std::int32_t parent = 0, depth = -1;
  if (sd_bus_message_read(m, "ii", &parent, &depth) < 0) return -EINVAL;
  // Arguments are read in the order of the signature, so the names have to follow the two
  // integers.
  const std::vector<std::string> names = readNames(m);
  if (!knownItem(parent)) return noSuchItem(m, parent);
  MessageHandle reply;
  int r = sd_bus_message_new_method_return(m, reply.out());
  if (r < 0) return r;
  // The revision comes before the layout in the declared result "u(ia{sv}av)".
  sd_bus_message_append(reply.get(), "u", kLayoutRevision);
  appendMenuItem(reply.get(), parent, depth, names);
  r = sd_bus_send(nullptr, reply.get(), nullptr);
  // A positive result tells sd-bus that the call has been answered.
  return r < 0 ? r : 1;
}

// Unknown ids are left out.
int TrayIcon::getGroupProperties(sd_bus_message* m) {
  // Both lists are read before the reply is begun, ids first, as the signature "aias" has them.
  const std::vector<std::int32_t> ids = readIds(m);
  const std::vector<std::string> names = readNames(m);
  MessageHandle reply;
  int r = sd_bus_message_new_method_return(m, reply.out());
  if (r < 0) return r;
  sd_bus_message_open_container(reply.get(), 'a', "(ia{sv})");
  for (const std::int32_t id : ids) {
    if (!knownItem(id)) continue;
    sd_bus_message_open_container(reply.get(), 'r', "ia{sv}");
    sd_bus_message_append(reply.get(), "i", id);
    appendMenuItemProperties(reply.get(), id, names);
    sd_bus_message_close_container(reply.get());
  }
  sd_bus_message_close_container(reply.get());
  r = sd_bus_send(nullptr, reply.get(), nullptr);
  return r < 0 ? r : 1;
}

int TrayIcon::getProperty(sd_bus_message* m) {
  std::int32_t id = 0;
  const char* name = nullptr;
  if (sd_bus_message_read(m, "is", &id, &name) < 0) return -EINVAL;
  if (!knownItem(id)) return noSuchItem(m, id);
  // Looks through the same list that the layout is built from, so both give the same value. A
  // property that this kind of item lacks, such as "label" on a separator, ends in the error
  // below.
  for (const ItemProperty& p : itemProperties(items_, id)) {
    if (std::strcmp(p.name, name) != 0) continue;
    MessageHandle reply;
    int r = sd_bus_message_new_method_return(m, reply.out());
    if (r < 0) return r;
    appendProperty(reply.get(), p);
    r = sd_bus_send(nullptr, reply.get(), nullptr);
    return r < 0 ? r : 1;
  }
  return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "Menu item %d has no property \"%s\"", id, name);
}

// "clicked" on an item runs its action; other events ("opened", "closed", "hovered") and
// events on the root or a separator change nothing.
void TrayIcon::click(std::int32_t id, const char* eventId) {
  if (id < 1 || eventId == nullptr || std::strcmp(eventId, "clicked") != 0) return;
  // Relies on the callers having passed the id through knownItem(); the test above only rules out
  // the root and negative ids.
  const TrayMenuItem& item = items_[static_cast<std::size_t>(id - 1)];
  // An item may be made without an action; calling an empty std::function would throw.
  if (!item.separator && item.onClick) item.onClick();
}

int TrayIcon::event(sd_bus_message* m) {
  std::int32_t id = 0;
  const char* eventId = nullptr;
  // The event's data and timestamp are not used, so they stay unread in the message.
  if (sd_bus_message_read(m, "is", &id, &eventId) < 0) return -EINVAL;
  if (!knownItem(id)) return noSuchItem(m, id);
  // Answered before the action runs, so the reply does not depend on how long the action takes or
  // what it does.
  const int r = sd_bus_reply_method_return(m, "");
  click(id, eventId);
  return r;
}

// Each event as Event would take it; the reply lists the ids that name no item, and is an
// error when no event named one.
int TrayIcon::eventGroup(sd_bus_message* m) {
  // The events are collected first and acted on at the end, so a malformed entry later in the
  // array stops the call before any action has run. The names are copied as strings for that.
  std::vector<std::pair<std::int32_t, std::string>> events;
  std::vector<std::int32_t> errors;
  int r = sd_bus_message_enter_container(m, 'a', "(isvu)");
  if (r < 0) return r;
  // Gives a positive result for each struct and 0 at the end of the array; a negative one is told
  // apart after the loop.
  while ((r = sd_bus_message_enter_container(m, 'r', "isvu")) > 0) {
    std::int32_t id = 0;
    const char* eventId = nullptr;
    if ((r = sd_bus_message_read(m, "is", &id, &eventId)) < 0) return r;
    // The struct can only be left once all of it has been read, so the two unused fields are
    // skipped.
    if ((r = sd_bus_message_skip(m, "vu")) < 0) return r;
    if ((r = sd_bus_message_exit_container(m)) < 0) return r;
    if (knownItem(id)) {
      events.emplace_back(id, eventId != nullptr ? eventId : "");
    } else {
      errors.push_back(id);
    }
  }
  if (r < 0) return r;
  // In a menu of three items, events for 1 and 9 act on item 1 and reply with [9], while an event
  // for 9 alone is an error. An empty group gets an empty list.
  if (events.empty() && !errors.empty()) return noSuchItem(m, errors.front());
  MessageHandle reply;
  r = sd_bus_message_new_method_return(m, reply.out());
  if (r < 0) return r;
  appendIds(reply.get(), errors);
  r = sd_bus_send(nullptr, reply.get(), nullptr);
  // Runs in the order the events came, after the reply has been handed over and even if sending it
  // failed.
  for (const auto& [id, eventId] : events) click(id, eventId.c_str());
  return r < 0 ? r : 1;
}

// The menu never changes: no item needs an update; unknown ids are listed as errors.
int TrayIcon::aboutToShowGroup(sd_bus_message* m) {
  std::vector<std::int32_t> errors;
  for (const std::int32_t id : readIds(m))
    if (!knownItem(id)) errors.push_back(id);
  MessageHandle reply;
  int r = sd_bus_message_new_method_return(m, reply.out());
  if (r < 0) return r;
  // Two arrays are declared as the result, so the empty list of updates has to be written before
  // the errors.
  appendIds(reply.get(), {});
  appendIds(reply.get(), errors);
  r = sd_bus_send(nullptr, reply.get(), nullptr);
  return r < 0 ? r : 1;
}

}  // namespace varnik::platform::automation
