// The text values that VARNIK_FBH21's members keep in "settings.ini", over a real private bus
// with the server's own class factory in this process: a value with a line break or another
// control character is refused with the member's code, the object keeps its old value, a
// later save leaves the file as it was, and the next object reads the old values.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/bus_rig.hpp"
#include "platform/automation/bus_server.hpp"
#include "server/class_factories.hpp"
#include "server/type_library.hpp"

namespace varnik::server::testing {
namespace {

namespace fs = std::filesystem;
using platform::automation::BusServer;
using platform::automation::kBusName;

constexpr const char* kIface = "org.varnik.IVARNIK_FBH21";

class Client : public varnik::testing::BusClient {
 public:
  using BusClient::BusClient;

  std::int32_t callInt(const std::string& path, const char* member, const std::string& text) {
    return BusClient::callInt(kBusName, path.c_str(), kIface, member,
                              [&](sd_bus_message* m) { sd_bus_message_append(m, "s", text.c_str()); });
  }
  std::int32_t setTcpip(const std::string& path, const std::string& address, std::uint16_t port) {
    return BusClient::callInt(kBusName, path.c_str(), kIface, "set_TCPIP",
                              [&](sd_bus_message* m) { sd_bus_message_append(m, "sq", address.c_str(), port); });
  }
  std::int32_t setRs232(const std::string& path, std::int32_t port, std::int32_t speed) {
    return BusClient::callInt(kBusName, path.c_str(), kIface, "set_RS232",
                              [&](sd_bus_message* m) { sd_bus_message_append(m, "ii", port, speed); });
  }
  std::int32_t read(const std::string& path, const char* member) {
    return BusClient::callInt(kBusName, path.c_str(), kIface, member);
  }
  std::string text(const std::string& path, const char* member) {
    return BusClient::callText(kBusName, path.c_str(), kIface, member);
  }
  // set_TrackingMode(false): a member that saves the whole record.
  std::int32_t save(const std::string& path) {
    return BusClient::callInt(kBusName, path.c_str(), kIface, "set_TrackingMode",
                              [](sd_bus_message* m) { sd_bus_message_append(m, "b", 0); });
  }
};

class Fbh21SettingsText : public ::testing::Test {
 protected:
  Fbh21SettingsText() {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    ::setenv("VARNIK_COMMON_APPDATA", (root.path / "app").c_str(), 1);
    ::setenv("HOME", (root.path / "home").c_str(), 1);
    server = std::make_unique<BusServer>(typeLibrary(), classFactories(), BusServer::Options{});
    server->start();
  }
  ~Fbh21SettingsText() override { server->shutdown(); }

  fs::path iniPath() const { return root.path / "app" / "ZER_UZE" / "Settings" / "settings.ini"; }

  varnik::testing::TempDir root;
  varnik::testing::PrivateBus bus;
  std::unique_ptr<BusServer> server;
};

// What the values read back as, on the object that was called and on the next one.
struct Values {
  std::string address, path, fileName;
  std::int32_t tcpPort = 0, comPort = 0;
  bool operator==(const Values&) const = default;
};

Values valuesOf(Client& c, const std::string& object) {
  return {c.text(object, "tcpip_Address"), c.text(object, "trackingMode_Path"), c.text(object, "trackingMode_FileName"),
          c.read(object, "tcpip_Port"), c.read(object, "rs232_ComPort")};
}

TEST_F(Fbh21SettingsText, AValueWithALineBreakOrAControlCharacterIsRefusedAndTheFileKeepsItsLines) {
  const std::string injected = "\nComPort=7\n[Evil]\nInjected=1";
  // Folders that exist, so that only the characters in their names can refuse them.
  const fs::path goodFolder = root.path / "tracking";
  const fs::path badFolder = root.path / ("tracking" + injected);
  const fs::path tabFolder = root.path / "track\ting";
  for (const fs::path& f : {goodFolder, badFolder, tabFolder}) fs::create_directories(f);

  Client client(bus.address());
  const std::string object = client.createInstance("VARNIK_FBH21");
  ASSERT_FALSE(object.empty());
  ASSERT_EQ(client.setRs232(object, 3, 9600), 0);
  ASSERT_EQ(client.setTcpip(object, "127.0.0.1", 4000), 0);
  ASSERT_EQ(client.callInt(object, "set_TrackingMode_Path", goodFolder.string()), 0);
  ASSERT_EQ(client.callInt(object, "set_TrackingMode_FileName", "traffic.txt"), 0);
  ASSERT_EQ(client.save(object), 0);
  const std::string file = varnik::testing::readFile(iniPath());
  ASSERT_NE(file.find("IPAddress=127.0.0.1\n"), std::string::npos);
  const Values before = valuesOf(client, object);
  ASSERT_EQ(before, (Values{"127.0.0.1", goodFolder.string() + "/", "traffic.txt", 4000, 3}));

  struct Case {
    const char* member;
    std::string value;
    std::int32_t code;
  };
  const Case cases[] = {
      {"set_TCPIP", "127.0.0.1" + injected, -9},
      {"set_TCPIP", "127.0.0.1\rComPort=7", -9},
      {"set_TCPIP", "127.0.0.1\t", -9},
      {"set_TCPIP", "10.0.0.\x01", -9},
      {"set_TCPIP", "10.0.0.7\xE2\x80\xA8", -9},  // U+2028
      {"set_TrackingMode_Path", badFolder.string(), -43076},
      {"set_TrackingMode_Path", tabFolder.string(), -43076},
      {"set_TrackingMode_FileName", "log" + injected + ".txt", -33024},
      {"set_TrackingMode_FileName", "log\x7F.txt", -33024},
      {"set_TrackingMode_FileName", "log\xC2\x85.txt", -33024},  // U+0085
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " \"" + c.value + "\"");
    const std::int32_t result = std::string(c.member) == "set_TCPIP" ? client.setTcpip(object, c.value, 4001)
                                                                     : client.callInt(object, c.member, c.value);
    EXPECT_EQ(result, c.code);
    EXPECT_EQ(client.read(object, "lastError_Code"), c.code);
    EXPECT_EQ(valuesOf(client, object), before);
    EXPECT_EQ(client.save(object), 0);
    EXPECT_EQ(varnik::testing::readFile(iniPath()), file);
  }
  // Line breaks at either end of a folder or a file name are trimmed as blanks are.
  EXPECT_EQ(client.callInt(object, "set_TrackingMode_FileName", "\r\ntraffic.txt\n"), 0);
  EXPECT_EQ(varnik::testing::readFile(iniPath()), file);

  Client next(bus.address());
  const std::string another = next.createInstance("VARNIK_FBH21");
  ASSERT_FALSE(another.empty());
  EXPECT_EQ(valuesOf(next, another), before);
}

}  // namespace
}  // namespace varnik::server::testing
