// KT810_AX through the server over a real private bus, with the server's own class factory in
// this process and the device simulator on a pseudo-terminal behind it: the class is
// registered with its interfaces, a client connects and drives the device, its events come
// before each reply, and a second sink is refused.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/bus_rig.hpp"
#include "platform/automation/bus_server.hpp"
#include "server/class_factories.hpp"
#include "server/type_library.hpp"
#include "simulator/simulator.hpp"

namespace varnik::server::testing {
namespace {

using namespace std::chrono_literals;
using platform::automation::BusServer;
using platform::automation::kBusName;

constexpr const char* kIface = "org.varnik.IKT810_FBH";
constexpr int kComPort = 73;  // VARNIK_COM73 names the simulator's pseudo-terminal

class Client : public varnik::testing::BusClient {
 public:
  using BusClient::BusClient;

  // Keeps each event as a line: its name, and the number and text of Progress and Error.
  void watchEvents() {
    watchSignals("org.varnik.IKT810_Events", [this](sd_bus_message* m) {
      std::string line = sd_bus_message_get_member(m);
      if (line == "Progress" || line == "Error") {
        std::int32_t n = 0;
        const char* text = nullptr;
        sd_bus_message_read(m, "is", &n, &text);
        line += " " + std::to_string(n) + " [" + (text != nullptr ? text : "") + "]";
      }
      seen.push_back(line);
    });
  }
  // A member call; its reply (nullptr when it failed). Events that came before it are in
  // `seen`, then "reply".
  varnik::testing::MessageHandle member(const std::string& path, const char* name,
                                        const std::function<void(sd_bus_message*)>& build) {
    varnik::testing::MessageHandle reply = call(kBusName, path.c_str(), kIface, name, build);
    processUntil([] { return false; }, 50ms);  // signals already queued are read first
    seen.push_back("reply");
    return reply;
  }
  std::vector<std::string> seen;
};

std::int32_t intOf(const varnik::testing::MessageHandle& reply) {
  std::int32_t v = -999;
  if (reply) sd_bus_message_read(reply.get(), "i", &v);
  return v;
}

TEST(Kt810AxBus, AClientConnectsAndDrivesTheDeviceWithItsEvents) {
  varnik::testing::TempDir root;
  varnik::testing::PrivateBus bus;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root.path / "data").c_str(), 1);
  ::setenv("VARNIK_COMMON_APPDATA", (root.path / "app").c_str(), 1);
  ::setenv("HOME", (root.path / "home").c_str(), 1);
  sim::Simulator device(sim::Format::Type1);
  device.set_handler([](std::uint16_t cmd, const std::string& data) -> sim::Reply {
    const std::string quiet(6, '\x80');
    if (cmd == 90) {
      return {data == "#" ? "FP,BA,KT810,M1,2,17,305,KT000123" : "1.00,01.12.26,10:30,A,S,BA,SN,FM", quiet};
    }
    if (cmd == 83) return {"2,10101,17.00,0.00,5.00,0.00,0.00", quiet};
    if (cmd == 45) return {"P", quiet};
    return {"", quiet};
  });
  ::setenv(("VARNIK_COM" + std::to_string(kComPort)).c_str(), device.open_pty().c_str(), 1);
  auto server = std::make_unique<BusServer>(typeLibrary(), classFactories(), BusServer::Options{});
  server->start();

  {
    Client owner(bus.address()), other(bus.address());
    owner.watchEvents();
    const std::string path = owner.createInstance("KT810_AX");
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(owner.callOk(kBusName, path.c_str(), "org.varnik.Object", "Advise"));
    std::string refused;
    EXPECT_FALSE(other.callOk(kBusName, path.c_str(), "org.varnik.Object", "Advise", nullptr, &refused));
    EXPECT_EQ(refused, "org.varnik.Error.AdviseLimit");

    varnik::testing::MessageHandle r = owner.member(
        path, "initAndConnectToFP_2", [](sd_bus_message* m) { sd_bus_message_append(m, "ii", kComPort, 115200); });
    EXPECT_EQ(intOf(r), 0);
    ASSERT_GE(owner.seen.size(), 3u);
    EXPECT_EQ(owner.seen.front(), "StartProgress");
    EXPECT_EQ(owner.seen.rbegin()[1], "EndProgress");
    EXPECT_EQ(owner.seen.back(), "reply");
    owner.seen.clear();

    // A command member: the result and its output in the reply, its events before it.
    r = owner.member(path, "command_45_0_0", [](sd_bus_message* m) { sd_bus_message_append(m, "s", "ignored"); });
    ASSERT_TRUE(r);
    std::int32_t result = -999;
    const char* printerResult = nullptr;
    sd_bus_message_read(r.get(), "is", &result, &printerResult);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(printerResult, "P");
    EXPECT_EQ(owner.seen, (std::vector<std::string>{"StartProgress", "Progress 30 [Prepare input data]",
                                                    "Progress 50 [Execute command]",
                                                    "Progress 90 [Prepare output data]", "EndProgress", "reply"}));

    r = owner.call(kBusName, path.c_str(), kIface, "deviceType");
    const char* type = nullptr;
    if (r) sd_bus_message_read(r.get(), "s", &type);
    EXPECT_STREQ(type, "FP");
    r = owner.call(kBusName, path.c_str(), kIface, "getErrorMessageByCode",
                   [](sd_bus_message* m) { sd_bus_message_append(m, "i", 0); });
    const char* text = nullptr;
    if (r) sd_bus_message_read(r.get(), "s", &text);
    EXPECT_STREQ(text, "No error");
    EXPECT_TRUE(owner.callOk(kBusName, path.c_str(), "org.varnik.Object", "Release"));
  }
  server->shutdown();
  device.stop();

  // The type library shows the class with its interfaces.
  const std::string xml = platform::automation::typeLibraryXml(typeLibrary());
  for (const char* part : {"<coclass name=\"KT810_AX\" uuid=\"{16FE286A-9F1D-4C35-879B-CE3509790897}\"",
                           "name=\"command_144_1_0\"", "dispid=\"0x1A5\"", "name=\"StartProgress\""})
    EXPECT_NE(xml.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace varnik::server::testing
