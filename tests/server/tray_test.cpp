// The tray icon of a running varnik-server against a stand-in status notifier watcher on a
// private bus: the item registers, shows its tool tip and the menu "About...", separator,
// "Exit", both introspect their interfaces; "Exit" ends the process after its objects have
// saved their settings, and so does SIGTERM, also while a script loops on the device. Without
// a watcher, or started for automation, the server serves neither object.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/bus_rig.hpp"
#include "fbh21_rig.hpp"
#include "support/status_notifier_watcher.hpp"

namespace varnik::testing {
namespace {

using namespace std::chrono_literals;

using Watcher = StatusNotifierWatcher;

TEST(Tray, RegistersShowsItsMenuAndExitEndsAfterSaving) {
  TempDir root;
  ::setenv("VARNIK_COMMON_APPDATA", (root.path / "app").c_str(), 1);
  ::setenv("HOME", root.path.c_str(), 1);
  ::unsetenv("DISPLAY");
  PrivateBus bus;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  Watcher watcher(bus.address());
  ServerProcess server({VARNIK_SERVER_PATH});
  ASSERT_TRUE(watcher.client.processUntil([&] { return !watcher.registered.empty(); }, 10s));
  EXPECT_EQ(watcher.registered, watcher.sender);  // the item names its own connection

  BusClient client(bus.address());
  const char* item = watcher.sender.c_str();
  BusError error;
  MessageHandle reply;
  ASSERT_GE(sd_bus_get_property(client.bus(), item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "ToolTip",
                                error.get(), reply.out(), "(sa(iiay)ss)"),
            0)
      << (error.error.message != nullptr ? error.error.message : "");
  const char *icon = nullptr, *title = nullptr, *text = nullptr;
  sd_bus_message_enter_container(reply.get(), 'r', "sa(iiay)ss");
  sd_bus_message_read(reply.get(), "s", &icon);
  sd_bus_message_skip(reply.get(), "a(iiay)");
  sd_bus_message_read(reply.get(), "ss", &title, &text);
  EXPECT_STREQ(title, "VARNIK Server");

  // The menu: the root's three children with their labels and the separator between them.
  reply = client.call(item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                      [](sd_bus_message* m) { sd_bus_message_append(m, "iias", 0, -1, 0); });
  ASSERT_TRUE(reply);
  std::uint32_t revision = 0;
  sd_bus_message_read(reply.get(), "u", &revision);
  sd_bus_message_enter_container(reply.get(), 'r', "ia{sv}av");
  std::int32_t rootId = -1;
  sd_bus_message_read(reply.get(), "i", &rootId);
  EXPECT_EQ(rootId, 0);
  sd_bus_message_skip(reply.get(), "a{sv}");
  sd_bus_message_enter_container(reply.get(), 'a', "v");
  std::vector<std::string> children;
  while (sd_bus_message_enter_container(reply.get(), 'v', "(ia{sv}av)") > 0) {
    sd_bus_message_enter_container(reply.get(), 'r', "ia{sv}av");
    std::int32_t id = 0;
    sd_bus_message_read(reply.get(), "i", &id);
    sd_bus_message_enter_container(reply.get(), 'a', "{sv}");
    std::string shown = std::to_string(id) + ":";
    while (sd_bus_message_enter_container(reply.get(), 'e', "sv") > 0) {
      const char *key = nullptr, *value = nullptr;
      sd_bus_message_read(reply.get(), "s", &key);
      if (std::strcmp(key, "label") == 0 || std::strcmp(key, "type") == 0) {
        sd_bus_message_read(reply.get(), "v", "s", &value);
        shown += std::string(key) + "=" + value + ";";
      } else {
        sd_bus_message_skip(reply.get(), "v");
      }
      sd_bus_message_exit_container(reply.get());
    }
    sd_bus_message_exit_container(reply.get());
    sd_bus_message_skip(reply.get(), "av");
    sd_bus_message_exit_container(reply.get());
    sd_bus_message_exit_container(reply.get());
    children.push_back(shown);
  }
  EXPECT_EQ(children, (std::vector<std::string>{"1:label=About...;", "2:type=separator;", "3:label=Exit;"}));

  // Both objects introspect their interfaces from the rows they are served by.
  auto introspect = [&](const char* path) {
    const MessageHandle r = client.call(item, path, "org.freedesktop.DBus.Introspectable", "Introspect");
    const char* xml = nullptr;
    if (r) sd_bus_message_read(r.get(), "s", &xml);
    std::string text = xml != nullptr ? xml : "";
    return text;
  };
  const std::string itemXml = introspect("/StatusNotifierItem"), menuXml = introspect("/MenuBar");
  for (const char* part :
       {"<interface name=\"org.kde.StatusNotifierItem\">", "<property name=\"ToolTip\" type=\"(sa(iiay)ss)\"",
        "<property name=\"Menu\" type=\"o\"", "<method name=\"Activate\">"})
    EXPECT_NE(itemXml.find(part), std::string::npos) << part << "\n" << itemXml;
  for (const char* part :
       {"<interface name=\"com.canonical.dbusmenu\">", "<property name=\"Version\" type=\"u\"",
        "<method name=\"GetLayout\">", "<arg type=\"(ia{sv}av)\" name=\"layout\" direction=\"out\"/>",
        "<method name=\"Event\">", "<method name=\"EventGroup\">", "<method name=\"AboutToShowGroup\">",
        "<method name=\"GetProperty\">", "<signal name=\"LayoutUpdated\">", "<signal name=\"ItemsPropertiesUpdated\">"})
    EXPECT_NE(menuXml.find(part), std::string::npos) << part << "\n" << menuXml;

  // An object whose setting changed in memory; "Exit" saves it and ends the process.
  const std::string path = client.createInstance("VARNIK_FBH21");
  ASSERT_FALSE(path.empty());
  client.call("org.varnik.Server", path.c_str(), "org.varnik.IVARNIK_FBH21", "set_TransportType",
              [](sd_bus_message* m) { sd_bus_message_append(m, "i", 2); });
  // "About..." without a display shows nothing and changes nothing.
  client.call(item, "/MenuBar", "com.canonical.dbusmenu", "Event",
              [](sd_bus_message* m) { sd_bus_message_append(m, "isvu", 1, "clicked", "s", "", 0u); });
  client.call(item, "/MenuBar", "com.canonical.dbusmenu", "Event",
              [](sd_bus_message* m) { sd_bus_message_append(m, "isvu", 3, "clicked", "s", "", 0u); });
  EXPECT_EQ(server.waitFor(10s), 0);
  EXPECT_NE(readFile(root.path / "app/ZER_UZE/Settings/settings.ini").find("TransportProtocol=2"), std::string::npos);
}

// Neither the item nor its menu is on the bus of a server started for automation (a watcher
// there or not) or of a tray application without a watcher: a stranger's "Exit" finds no
// object and the server serves on. A watcher that comes later gets the icon; when it leaves,
// the objects go with it.
TEST(Tray, ItemAndMenuAreServedOnlyWhileAWatcherHasTheIcon) {
  TempDir root;
  ::setenv("VARNIK_COMMON_APPDATA", (root.path / "app").c_str(), 1);
  ::unsetenv("DISPLAY");
  const auto unknownObject = [](BusClient& client, const char* path, const char* iface, const char* member,
                                const std::function<void(sd_bus_message*)>& build) {
    std::string error;
    EXPECT_FALSE(client.callOk("org.varnik.Server", path, iface, member, build, &error)) << path << " " << member;
    EXPECT_EQ(error, "org.freedesktop.DBus.Error.UnknownObject") << path << " " << member;
  };
  const auto strangersCalls = [&](BusClient& client) {
    unknownObject(client, "/MenuBar", "com.canonical.dbusmenu", "Event",
                  [](sd_bus_message* m) { sd_bus_message_append(m, "isvu", 3, "clicked", "s", "", 0u); });
    unknownObject(client, "/MenuBar", "com.canonical.dbusmenu", "EventGroup",
                  [](sd_bus_message* m) { sd_bus_message_append(m, "a(isvu)", 1, 3, "clicked", "s", "", 0u); });
    unknownObject(client, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "GetAll",
                  [](sd_bus_message* m) { sd_bus_message_append(m, "s", "org.kde.StatusNotifierItem"); });
  };
  for (const bool automation : {true, false}) {
    SCOPED_TRACE(automation ? "/Automation with a watcher" : "tray application without a watcher");
    PrivateBus bus;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    std::unique_ptr<Watcher> watcher;
    if (automation) watcher = std::make_unique<Watcher>(bus.address());
    ServerProcess server(automation ? std::vector<std::string>{VARNIK_SERVER_PATH, "/Automation"}
                                    : std::vector<std::string>{VARNIK_SERVER_PATH});
    BusClient holder(bus.address()), stranger(bus.address());
    const std::string path = holder.createWhenServing("VARNIK_FBH21");
    ASSERT_FALSE(path.empty());
    if (automation) {
      EXPECT_FALSE(watcher->client.processUntil([&] { return !watcher->registered.empty(); }, 500ms));
    } else {
      ASSERT_TRUE(holder.processUntil(
          [&] { return server.stderrText().find("no status notifier watcher on the bus") != std::string::npos; }, 5s))
          << server.stderrText();
    }
    strangersCalls(stranger);
    EXPECT_EQ(server.waitFor(100ms), -1) << "the server still runs";
    EXPECT_EQ(holder.callInt("org.varnik.Server", path.c_str(), "org.varnik.IVARNIK_FBH21", "set_TransportType",
                             [](sd_bus_message* m) { sd_bus_message_append(m, "i", 2); }),
              0);
    if (automation) continue;

    // A watcher comes: the icon registers and its menu answers; it goes: so do both objects.
    watcher = std::make_unique<Watcher>(bus.address());
    ASSERT_TRUE(watcher->client.processUntil([&] { return !watcher->registered.empty(); }, 10s));
    EXPECT_TRUE(stranger.callOk("org.varnik.Server", "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                                [](sd_bus_message* m) { sd_bus_message_append(m, "iias", 0, -1, 0); }));
    watcher.reset();
    std::string error;
    ASSERT_TRUE(stranger.processUntil(
        [&] {
          return !stranger.callOk(
              "org.varnik.Server", "/MenuBar", "com.canonical.dbusmenu", "AboutToShow",
              [](sd_bus_message* m) { sd_bus_message_append(m, "i", 0); }, &error);
        },
        5s));
    EXPECT_EQ(error, "org.freedesktop.DBus.Error.UnknownObject");
    strangersCalls(stranger);
    EXPECT_EQ(server.waitFor(100ms), -1) << "the server still runs";
  }
}

// SIGTERM is the headless "Exit"; a script that loops on the device does not hold it up.
TEST(Tray, TerminationSignalEndsTheServerInOrder) {
  TempDir root;
  ::setenv("VARNIK_COMMON_APPDATA", (root.path / "app").c_str(), 1);
  ::unsetenv("DISPLAY");
  sim::Simulator device(sim::Format::Type2);
  device.set_handler([](std::uint16_t cmd, const std::string&) -> sim::Reply {
    return cmd == 90 ? server::testing::deviceInfo("KT-810X") : sim::type2_fields(0);
  });
  const int port = server::testing::kFbh21ComPort;
  ::setenv(("VARNIK_COM" + std::to_string(port)).c_str(), device.open_pty().c_str(), 1);
  for (const bool looping : {false, true}) {
    SCOPED_TRACE(looping ? "during a looping script" : "idle");
    PrivateBus bus;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    ServerProcess server({VARNIK_SERVER_PATH});
    BusClient client(bus.address());
    const std::string path = client.createWhenServing("VARNIK_FBH21");
    ASSERT_FALSE(path.empty());
    SlotHandle script;
    if (looping) {
      const char* iface = "org.varnik.IVARNIK_FBH21";
      client.call("org.varnik.Server", path.c_str(), iface, "set_RS232",
                  [&](sd_bus_message* m) { sd_bus_message_append(m, "ii", port, 115200); });
      const MessageHandle opened = client.call("org.varnik.Server", path.c_str(), iface, "open_Connection");
      std::int32_t result = -999;
      if (opened) sd_bus_message_read(opened.get(), "i", &result);
      ASSERT_EQ(result, 0);
      sd_bus_call_method_async(client.bus(), script.out(), "org.varnik.Server", path.c_str(), iface, "execute_Script",
                               nullptr, nullptr, "s", ":again\n49,x\ngoto:again");
      client.processUntil([] { return false; }, 300ms);  // the script runs
    }
    ::kill(server.pid(), SIGTERM);
    EXPECT_EQ(server.waitFor(5s), 0);
    const std::string settings = readFile(root.path / "app/ZER_UZE/Settings/settings.ini");
    EXPECT_FALSE(settings.empty());
    if (looping) {
      EXPECT_NE(settings.find("ComPort=" + std::to_string(port)), std::string::npos) << settings;
    }
  }
  device.stop();
}

}  // namespace
}  // namespace varnik::testing
