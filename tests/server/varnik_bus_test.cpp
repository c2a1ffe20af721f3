// The older class VARNIK over a real private bus, with the server's own class factories in
// this process and the device simulator behind a pseudo-terminal: a client creates the
// object, gets ON_ERROR before the reply of a failing member, connects and runs a command.
#include <gtest/gtest.h>

#include <chrono>

#include "support/bus_rig.hpp"
#include "platform/automation/bus_server.hpp"
#include "server/class_factories.hpp"
#include "legacy/automation/varnik.hpp"
#include "server/type_library.hpp"
#include "simulator/simulator.hpp"

namespace varnik::server::testing {
namespace {

using namespace std::chrono_literals;
using platform::automation::BusServer;
using platform::automation::kBusName;

constexpr const char* kIface = "org.varnik.IVARNIK_BAH";
constexpr int kComPort = 65;  // VARNIK_COM65 names the simulator's pseudo-terminal

// Each test gets its own bus, data folder, simulated device and server. The server runs inside the
// test process, so a test can reach the device directly while it talks to the server over the bus.
class VarnikBus : public ::testing::Test {
 protected:
  // The environment is complete before the server is made and started, so whatever it looks up
  // from then on is the private bus, the temporary folders and the pseudo-terminal.
  VarnikBus() {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    ::setenv("HOME", root.path.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root.path / "config").c_str(), 1);
    // Command 90 gets the identification line, every other command the three fields "10,8,2". The
    // values the tests expect come from these two texts, so change them together. The handler is
    // set before the pseudo-terminal opens.
    device.set_handler([](std::uint16_t cmd, const std::string&) -> sim::Reply {
      return cmd == 90 ? "1.00BH 01Jan24 1200,ABCD,SW01,10,AB123456,FM1" : "10,8,2";
    });
    ::setenv(("VARNIK_COM" + std::to_string(kComPort)).c_str(), device.open_pty().c_str(), 1);
    server = std::make_unique<BusServer>(typeLibrary(), classFactories(), BusServer::Options{});
    server->start();
  }
  // The shutdown runs before any member is destroyed, while the bus and the device still exist.
  ~VarnikBus() override { server->shutdown(); }

  // A member call; the reply message (nullptr after a failed call).
  varnik::testing::MessageHandle call(varnik::testing::BusClient& c, const std::string& path, const char* member,
                                      const std::function<void(sd_bus_message*)>& build = nullptr) {
    return c.call(kBusName, path.c_str(), kIface, member, build);
  }

  // The order matters: members are destroyed in reverse, so the server goes first, then the
  // device, the bus and the folder.
  varnik::testing::TempDir root;
  varnik::testing::PrivateBus bus;
  sim::Simulator device{sim::Format::Type1};
  std::unique_ptr<BusServer> server;
};

TEST_F(VarnikBus, TheClassIsServedWithItsMembersAndItsEvent) {
  varnik::testing::BusClient client(bus.address());
  std::vector<std::string> seen;
  client.watchSignals("org.varnik.IVARNIKEvents",
                      [&](sd_bus_message* m) { seen.emplace_back(sd_bus_message_get_member(m)); });
  const std::string path = client.createInstance("VARNIK");
  ASSERT_FALSE(path.empty());
  ASSERT_TRUE(client.callOk(kBusName, path.c_str(), "org.varnik.Object", "Advise"));

  // Before any initialisation: -200, and ON_ERROR comes first.
  std::int32_t result = 0;
  // sd-bus hands out strings that live inside the message, so each one is compared before `reply`
  // takes the next message.
  const char* serial = nullptr;
  varnik::testing::MessageHandle reply =
      call(client, path, "CONNECT_TO_PRINTER", [](sd_bus_message* m) { sd_bus_message_append(m, "s", "x"); });
  ASSERT_TRUE(reply);
  // The failure travels as an ordinary reply with a negative result and a string, not as a D-Bus
  // error, hence the reply is asserted first.
  sd_bus_message_read(reply.get(), "is", &result, &serial);
  EXPECT_EQ(result, -200);
  EXPECT_STREQ(serial, "");
  client.processUntil([&] { return !seen.empty(); }, 2s);
  EXPECT_EQ(seen, (std::vector<std::string>{"ON_ERROR"}));

  reply = call(client, path, "INIT_MY_FP", [](sd_bus_message* m) {
    // Ten arguments follow the ten type letters; sd-bus takes them as varargs and reads a "b" as
    // an int, so count and types must match by hand.
    sd_bus_message_append(m, "iibbiiiiss", kComPort, 9600, 0, 0, 0, 0, 0, 0, "", "");
  });
  ASSERT_TRUE(reply);
  sd_bus_message_read(reply.get(), "i", &result);
  EXPECT_EQ(result, 0);

  reply = call(client, path, "CONNECT_TO_PRINTER", [](sd_bus_message* m) { sd_bus_message_append(m, "s", ""); });
  ASSERT_TRUE(reply);
  sd_bus_message_read(reply.get(), "is", &result, &serial);
  EXPECT_EQ(result, 0);
  // The fifth field of the identification line, AB123456, without its first two characters.
  EXPECT_STREQ(serial, "123456");

  reply = call(client, path, "C_56_0_0", [](sd_bus_message* m) { sd_bus_message_append(m, "sss", "", "", ""); });
  ASSERT_TRUE(reply);
  const char *tot = nullptr, *fisc = nullptr, *rekl = nullptr;
  // "10,8,2" arrives split: `tot` is 10 and `rekl` is 2. `fisc` is read to keep the signature
  // whole and is not compared.
  sd_bus_message_read(reply.get(), "isss", &result, &tot, &fisc, &rekl);
  EXPECT_EQ(result, 0);
  EXPECT_STREQ(tot, "10");
  EXPECT_STREQ(rekl, "2");

  reply = call(client, path, "LastErrorCode");
  ASSERT_TRUE(reply);
  sd_bus_message_read(reply.get(), "i", &result);
  EXPECT_EQ(result, 0);
  // Still the one ON_ERROR of the first call; the successful calls after it added none.
  EXPECT_EQ(seen.size(), 1u);
}

// A command that waits for an answer that never comes ends after the object's last Release
// without a further attempt: the driver's wait ends at its next round.
TEST_F(VarnikBus, ReleasingTheObjectEndsTheExchangeItWaitsIn) {
  varnik::testing::BusClient client(bus.address());
  const std::string path = client.createInstance("VARNIK");
  call(client, path, "initAndConnectToFP_2", [](sd_bus_message* m) { sd_bus_message_append(m, "ii", kComPort, 9600); });
  // The silence starts only after connecting, which needs answers. Clearing the records then
  // leaves just the later frames to count.
  device.set_persistent_fault(sim::Fault::silence());
  device.clear_records();
  struct Reply {
    bool done = false;
    // sd-bus calls this for an error reply too, so `done` means that the call has ended, not that
    // it succeeded.
    static int on(sd_bus_message*, void* self, sd_bus_error*) {
      static_cast<Reply*>(self)->done = true;
      return 1;
    }
  } reply;
  varnik::testing::SlotHandle slot;
  // Asynchronous, because a blocking call would keep this thread from sending Release while the
  // command is pending.
  sd_bus_call_method_async(client.bus(), slot.out(), kBusName, path.c_str(), kIface, "C_56_0_0", &Reply::on, &reply,
                           "sss", "", "", "");
  client.processUntil([] { return false; }, 300ms);  // the driver waits for the answer
  ASSERT_FALSE(reply.done);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(client.callOk(kBusName, path.c_str(), "org.varnik.Object", "Release"));
  EXPECT_TRUE(client.processUntil([&] { return reply.done; }, 10s));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 10s);
  std::size_t attempts = 0;
  // Adds 1 for each recorded frame of command 56. A total of 0 would mean that the command never
  // reached the device, 2 that it was repeated.
  for (const sim::Frame& f : device.frames()) attempts += f.cmd == 56;
  EXPECT_EQ(attempts, 1u);
  device.set_persistent_fault(std::nullopt);
}

TEST(VarnikTypeLibrary, TheClassCarriesItsInterfacesWithTheirIdentity) {
  const auto& c = coclass("VARNIK");
  EXPECT_EQ(c.clsid, guids::kVARNIK);
  // Asserted, since the next lines dereference the pointer.
  ASSERT_NE(c.defaultInterface, nullptr);
  EXPECT_EQ(c.defaultInterface->guid, legacy::automation::kIVARNIK_BAH_Guid);
  // An exact count: adding or removing a member of the interface must change this number too.
  EXPECT_EQ(c.defaultInterface->members.size(), 104u);
  ASSERT_NE(c.sourceInterface, nullptr);
  EXPECT_EQ(c.sourceInterface->guid, legacy::automation::kIVARNIKEvents_Guid);
  const std::string xml = platform::automation::typeLibraryXml(typeLibrary());
  for (const char* part : {"name=\"C_114_1_9\"", "name=\"ON_ERROR\"", "name=\"IVARNIK_BAH\""})
    EXPECT_NE(xml.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace varnik::server::testing
