// How long a varnik-server process lives without an object: one that the bus started and that
// makes no object ends by itself after a while (shortened here through
// VARNIK_EXIT_WITHOUT_OBJECT_MS); one that made an object ends with its last object only; the
// tray application serves on.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "support/bus_rig.hpp"

namespace varnik::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kServer = "org.varnik.Server";

class ServerWithoutObject : public ::testing::Test {
 protected:
  ServerWithoutObject() {
    ::setenv("VARNIK_COMMON_APPDATA", (root.path / "app").c_str(), 1);
    ::setenv("HOME", root.path.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root.path / "data").c_str(), 1);
    ::unsetenv("DISPLAY");
    // Read by every server this test starts, through the bus or itself.
    ::setenv("VARNIK_EXIT_WITHOUT_OBJECT_MS", "300", 1);
    Child reg({VARNIK_SERVER_PATH, "/RegServerPerUser"});
    EXPECT_EQ(reg.waitFor(10s), 0) << "registered";
    bus.emplace((root.path / "data" / "dbus-1" / "services").string());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
  }
  ~ServerWithoutObject() override { ::unsetenv("VARNIK_EXIT_WITHOUT_OBJECT_MS"); }

  // The process that owns the server's name; -1 when none does.
  pid_t serverPid(BusClient& client) {
    const MessageHandle reply =
        client.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "GetConnectionUnixProcessID", [](sd_bus_message* m) { sd_bus_message_append(m, "s", kServer); });
    std::uint32_t pid = 0;
    if (reply) sd_bus_message_read(reply.get(), "u", &pid);
    return reply ? static_cast<pid_t>(pid) : -1;
  }

  // Whether the process (started by the bus daemon, which reaps it) has ended within
  // `timeout`: gone, or a zombie not reaped yet.
  static bool goneWithin(pid_t pid, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
      const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
      const std::size_t end = stat.rfind(')');
      if (end != std::string::npos && stat.compare(end, 4, ") Z ") == 0) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  bool typeInfoAnswers(BusClient& client) {
    return client.callOk(kServer, platform::automation::kFactoryPath, kServer, "GetTypeInfo");
  }

  TempDir root;
  std::optional<PrivateBus> bus;
};

// Started by the bus for a call that makes no object, the server ends by itself.
TEST_F(ServerWithoutObject, AServerStartedByTheBusForNoObjectEnds) {
  const struct {
    const char* iface;
    const char* member;
  } starts[] = {{kServer, "GetTypeInfo"}, {"org.freedesktop.DBus.Introspectable", "Introspect"}};
  for (const auto& start : starts) {
    BusClient client(bus->address());
    ASSERT_TRUE(client.callOk(kServer, platform::automation::kFactoryPath, start.iface, start.member)) << start.member;
    const pid_t pid = serverPid(client);
    ASSERT_GT(pid, 0) << start.member;
    EXPECT_TRUE(goneWithin(pid, 10s)) << "started for " << start.member << ", the server still runs";
    EXPECT_EQ(serverPid(client), -1) << "the name is free again";
  }
}

// One that made an object outlives that time and ends with its last object.
TEST_F(ServerWithoutObject, AServerThatMadeAnObjectEndsWithItsLastObject) {
  BusClient client(bus->address());
  const std::string path = client.createInstance("VARNIK_FBH21");
  ASSERT_FALSE(path.empty());
  const pid_t pid = serverPid(client);
  ASSERT_GT(pid, 0);
  EXPECT_FALSE(goneWithin(pid, 1s)) << "ended while it held an object";
  EXPECT_EQ(client.callInt(kServer, path.c_str(), "org.varnik.IVARNIK_FBH21", "lastError_Code"), 0);
  ASSERT_TRUE(client.callOk(kServer, path.c_str(), "org.varnik.Object", "Release"));
  EXPECT_TRUE(goneWithin(pid, 10s)) << "the server ends with its last object";
}

// The tray application is no server started for a client: it serves on without objects.
TEST_F(ServerWithoutObject, TheTrayApplicationServesOnWithoutObjects) {
  ServerProcess tray({VARNIK_SERVER_PATH});
  BusClient client(bus->address());
  pid_t pid = -1;
  for (int i = 0; i < 100 && pid != tray.pid(); ++i) {
    pid = serverPid(client);
    if (pid != tray.pid()) std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(pid, tray.pid()) << "the tray application took the name";
  EXPECT_EQ(tray.waitFor(1s), -1) << "the tray application ended without objects";
  EXPECT_TRUE(typeInfoAnswers(client));
}

}  // namespace
}  // namespace varnik::testing
