// The varnik-server executable started by a private bus, whose activation environment is not
// the test's shell: the ports file in the user's configuration folder names the device of a
// serial port, /RegServerPerUser writes its commented example only when it is missing, and an
// open that fails tells the device or host:port and the system's reason, for VARNIK_FBH21
// and for the older classes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/bus_rig.hpp"
#include "fbh21_rig.hpp"
#include "simulator/simulator.hpp"

namespace varnik::server::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::automation::kBusName;
using varnik::testing::BusClient;
using varnik::testing::Child;
using varnik::testing::PrivateBus;
using varnik::testing::readFile;
using varnik::testing::TempDir;

constexpr const char* kFbh21 = "org.varnik.IVARNIK_FBH21";
// Ports no other test of this program names by a variable.
constexpr int kMappedPort = 7, kMovedPort = 8, kMissingPort = 9;

class Client : public BusClient {
 public:
  using BusClient::BusClient;
  std::int32_t callInt(const std::string& path, const char* iface, const char* member,
                       const std::function<void(sd_bus_message*)>& build = nullptr) {
    return BusClient::callInt(kBusName, path.c_str(), iface, member, build);
  }
  std::string callText(const std::string& path, const char* iface, const char* member) {
    return BusClient::callText(kBusName, path.c_str(), iface, member);
  }
  bool advise(const std::string& path) { return callOk(kBusName, path.c_str(), "org.varnik.Object", "Advise"); }
  bool release(const std::string& path) { return callOk(kBusName, path.c_str(), "org.varnik.Object", "Release"); }
  // Keeps the events of the interface as "<name> <code> [<text>]" (the code and text when
  // the event starts with them).
  void watchEvents(const char* iface) {
    watchSignals(iface, [this](sd_bus_message* m) {
      std::string line = sd_bus_message_get_member(m);
      std::int32_t code = 0;
      const char* text = nullptr;
      if (sd_bus_message_read(m, "is", &code, &text) > 0 && text != nullptr)
        line += " " + std::to_string(code) + " [" + text + "]";
      seen.push_back(line);
    });
  }
  // The events that have come, once the queued signals are read.
  std::vector<std::string> events() {
    processUntil([] { return false; }, 100ms);
    return seen;
  }
  std::vector<std::string> seen;
};

class SerialPortsBus : public ::testing::Test {
 protected:
  SerialPortsBus() {
    ::setenv("HOME", root.path.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root.path / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root.path / "config").c_str(), 1);
    ::setenv("VARNIK_COMMON_APPDATA", (root.path / "app").c_str(), 1);
    ::unsetenv("DISPLAY");
    for (int port : {kMappedPort, kMovedPort, kMissingPort}) ::unsetenv(("VARNIK_COM" + std::to_string(port)).c_str());
    device.set_handler([](std::uint16_t cmd, const std::string&) -> sim::Reply {
      return cmd == 90 ? deviceInfo("KT-810X") : sim::type2_fields(0);
    });
    pty = device.open_pty();
    // The stable name of a USB adapter is a link to its tty, as under /dev/serial/by-id.
    fs::create_directories(root.path / "by-id");
    fs::create_symlink(pty, byId);
  }
  ~SerialPortsBus() override { device.stop(); }

  // Registers the server for the user, as an integrator does once.
  int registerServer() {
    Child reg({VARNIK_SERVER_PATH, "/RegServerPerUser"});
    return reg.waitFor(10s);
  }
  // The bus, started with this environment; it starts the server at the first call.
  void startBus() {
    bus = std::make_unique<PrivateBus>((root.path / "data" / "dbus-1" / "services").string());
    client = std::make_unique<Client>(bus->address());
  }
  void writePorts(const std::string& text) {
    fs::create_directories(portsFile.parent_path());
    std::ofstream(portsFile) << text;
  }
  std::string create(const char* className) { return client->createWhenServing(className); }

  TempDir root;
  const fs::path portsFile = root.path / "config" / "varnik" / "ports.conf";
  const fs::path byId = root.path / "by-id" / "usb-Printer_Adapter_0001-if00-port0";
  sim::Simulator device{sim::Format::Type2};
  std::string pty;
  std::unique_ptr<PrivateBus> bus;
  std::unique_ptr<Client> client;
};

TEST_F(SerialPortsBus, TheServerStartedByTheBusOpensTheDeviceThePortsFileNames) {
  ASSERT_EQ(registerServer(), 0);
  // The example names no port: every line of it is a comment or blank.
  const std::string example = readFile(portsFile);
  ASSERT_FALSE(example.empty());
  EXPECT_NE(example.find("COM1=/dev/serial/by-id/"), std::string::npos) << example;
  std::istringstream lines(example);
  for (std::string line; std::getline(lines, line);) EXPECT_TRUE(line.empty() || line[0] == '#') << line;
  // A file that is there is kept as it is.
  writePorts("# the till's printer\nCOM" + std::to_string(kMappedPort) + "=" + byId.string() + "\n");
  const std::string own = readFile(portsFile);
  ASSERT_EQ(registerServer(), 0);
  EXPECT_EQ(readFile(portsFile), own);

  startBus();
  const std::string path = create("VARNIK_FBH21");
  ASSERT_FALSE(path.empty());
  ASSERT_EQ(client->callInt(path, kFbh21, "set_RS232",
                            [](sd_bus_message* m) { sd_bus_message_append(m, "ii", kMappedPort, 115200); }),
            0);
  ASSERT_EQ(client->callInt(path, kFbh21, "open_Connection"), 0) << client->callText(path, kFbh21, "lastError_Message");
  EXPECT_EQ(client->callInt(path, kFbh21, "execute_Command_01",
                            [](sd_bus_message* m) { sd_bus_message_append(m, "iss", 74, "", ""); }),
            0);
  const std::string mapped = "COM " + std::to_string(kMappedPort) + "\r\n";
  const std::string moved = "COM " + std::to_string(kMovedPort) + "\r\n";
  std::string ports = client->callText(path, kFbh21, "rs232_COMPortList");
  EXPECT_NE(ports.find(mapped), std::string::npos) << ports;
  EXPECT_EQ(ports.find(moved), std::string::npos) << ports;
  ASSERT_EQ(client->callInt(path, kFbh21, "CLOSE_CONNECTION"), 0);

  // An edit counts at the next open and list, without a restart of the server.
  writePorts("COM" + std::to_string(kMovedPort) + " = " + byId.string() + "\nnot a line\n");
  ports = client->callText(path, kFbh21, "rs232_COMPortList");
  EXPECT_EQ(ports.find(mapped), std::string::npos) << ports;
  EXPECT_NE(ports.find(moved), std::string::npos) << ports;
  ASSERT_EQ(client->callInt(path, kFbh21, "set_RS232",
                            [](sd_bus_message* m) { sd_bus_message_append(m, "ii", kMovedPort, 115200); }),
            0);
  ASSERT_EQ(client->callInt(path, kFbh21, "open_Connection"), 0) << client->callText(path, kFbh21, "lastError_Message");
  EXPECT_TRUE(client->release(path));
}

// The code and the start of the text stay the catalogue's; the device or host:port and the
// system's reason follow, in lastError_Message and in OnError.
TEST_F(SerialPortsBus, AFailedOpenOfVarnikFbh21NamesTheDeviceAndTheReason) {
  const std::string missing = (root.path / "dev" / "ttyUSB0").string();
  writePorts("COM" + std::to_string(kMissingPort) + "=" + missing + "\n");
  ASSERT_EQ(registerServer(), 0);
  startBus();
  const std::uint16_t refused = refusedLoopbackPort();
  struct Case {
    const char* what;
    std::function<void(sd_bus_message*)> transport;
    const char* member;
    std::string detail;
  };
  const Case cases[] = {
      {"a missing serial device", [](sd_bus_message* m) { sd_bus_message_append(m, "ii", kMissingPort, 115200); },
       "set_RS232", missing + ": No such file or directory"},
      {"a refused loopback port", [&](sd_bus_message* m) { sd_bus_message_append(m, "sq", "127.0.0.1", refused); },
       "set_TCPIP", "127.0.0.1:" + std::to_string(refused) + ": Connection refused"},
      {"a name that does not resolve",
       [](sd_bus_message* m) { sd_bus_message_append(m, "sq", "till-printer.invalid", 9100); }, "set_TCPIP",
       "till-printer.invalid:9100: Name or service not known"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Client owner(bus->address());
    owner.watchEvents("org.varnik.IVARNIKFBH21_Events");
    const std::string path = owner.createWhenServing("VARNIK_FBH21");
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(owner.advise(path));
    ASSERT_EQ(owner.callInt(path, kFbh21, c.member, c.transport), 0);
    owner.events();
    owner.seen.clear();
    EXPECT_EQ(owner.callInt(path, kFbh21, "open_Connection"), -33022);
    EXPECT_EQ(owner.callInt(path, kFbh21, "lastError_Code"), -33022);
    const std::string message = "Device not connected: " + c.detail;
    EXPECT_EQ(owner.callText(path, kFbh21, "lastError_Message"), message);
    EXPECT_EQ(owner.events(), std::vector<std::string>{"OnError -33022 [" + message + "]"});
    // The next member that fails on its own gives its own text, without the open's detail.
    EXPECT_EQ(owner.callInt(path, kFbh21, "execute_Command_01",
                            [](sd_bus_message* m) { sd_bus_message_append(m, "iss", 74, "", ""); }),
              -33022);
    EXPECT_EQ(owner.callText(path, kFbh21, "lastError_Message"), "Device not connected");
    EXPECT_TRUE(owner.release(path));
  }
}

TEST_F(SerialPortsBus, AFailedOpenOfTheOlderClassesNamesTheDeviceAndTheReason) {
  const std::string missing = (root.path / "dev" / "ttyUSB0").string();
  const std::string reason = missing + ": No such file or directory";
  writePorts("COM" + std::to_string(kMissingPort) + "=" + missing + "\n");
  ASSERT_EQ(registerServer(), 0);
  startBus();
  const auto portAndSpeed = [](sd_bus_message* m) { sd_bus_message_append(m, "ii", kMissingPort, 9600); };

  {
    Client owner(bus->address());
    owner.watchEvents("org.varnik.IVARNIKEvents");
    const std::string path = owner.createWhenServing("VARNIK");
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(owner.advise(path));
    ASSERT_EQ(owner.callInt(path, "org.varnik.IVARNIK_BAH", "initFiscalDevice", portAndSpeed), 0);
    EXPECT_EQ(owner.callInt(path, "org.varnik.IVARNIK_BAH", "Connect"), -3);
    EXPECT_EQ(owner.callText(path, "org.varnik.IVARNIK_BAH", "LastErrorMessage"),
              "Server can not open COM port. " + reason);
    EXPECT_EQ(owner.events(), std::vector<std::string>{"ON_ERROR"});
    EXPECT_TRUE(owner.release(path));
  }
  {
    Client owner(bus->address());
    owner.watchEvents("org.varnik.IKT810_Events");
    const std::string path = owner.createWhenServing("KT810_AX");
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(owner.advise(path));
    EXPECT_EQ(owner.callInt(path, "org.varnik.IKT810_FBH", "initAndConnectToFP_2", portAndSpeed), -3);
    const std::string message = "Open error: " + reason;
    EXPECT_EQ(owner.callText(path, "org.varnik.IKT810_FBH", "LastErrorMessage"), message);
    const std::vector<std::string> events = owner.events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.rbegin()[1], "Error -3 [" + message + "]");
    EXPECT_TRUE(owner.release(path));
  }
}

}  // namespace
}  // namespace varnik::server::testing
