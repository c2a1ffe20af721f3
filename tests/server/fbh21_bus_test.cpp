// VARNIK_FBH21 over a real private bus, with the server's own class factory in this process
// and the device simulator behind it: events reach the advised client only, in order and
// before the reply; cancel_Loop from a second connection stops a looping script; a client
// that releases or leaves the bus while connected leaves the port free; active objects; and
// the member and event tables as the type library shows them.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "fbh21_rig.hpp"
#include "platform/automation/bus_server.hpp"
#include "server/class_factories.hpp"
#include "server/type_library.hpp"

namespace varnik::server::testing {
namespace {

using namespace std::chrono_literals;
using platform::automation::BusServer;
using platform::automation::kBusName;
using platform::automation::kFactoryPath;

constexpr const char* kIface = "org.varnik.IVARNIK_FBH21";
constexpr const char* kObject = "org.varnik.Object";
constexpr std::uint64_t kLongCall = 30'000'000;  // microseconds

// A client connection with the calls these tests make.
class Client : public varnik::testing::BusClient {
 public:
  using BusClient::BusClient;

  std::string create(const char* name = "VARNIK_FBH21") { return createInstance(name); }
  // Calls a member; the reply's first value as an Int32 (-999 after a failed call).
  template <class... A>
  std::int32_t callInt(const std::string& path, const char* member, const char* signature, A... args) {
    varnik::testing::MessageHandle reply, m;
    varnik::testing::BusError error;
    sd_bus_message_new_method_call(bus(), m.out(), kBusName, path.c_str(), kIface, member);
    if (signature != nullptr) sd_bus_message_append(m.get(), signature, args...);
    const int r = sd_bus_call(bus(), m.get(), kLongCall, error.get(), reply.out());
    lastError_ = error.name() != nullptr ? error.name() : "";
    std::int32_t v = -999;
    if (r >= 0) sd_bus_message_read(reply.get(), "i", &v);
    return v;
  }
  // execute_Command_01: the reply's result and output text (-999 and no text after a failed call).
  struct CommandReply {
    std::int32_t result = -999;
    std::string text;
  };
  CommandReply command01(const std::string& path, std::int32_t command, const char* input, const char* output) {
    const varnik::testing::MessageHandle reply =
        call(kBusName, path.c_str(), kIface, "execute_Command_01",
             [&](sd_bus_message* m) { sd_bus_message_append(m, "iss", command, input, output); });
    CommandReply out;
    const char* text = nullptr;
    if (reply && sd_bus_message_read(reply.get(), "is", &out.result, &text) >= 0) out.text = text;
    return out;
  }
  bool object(const std::string& path, const char* member) {
    std::string error;
    const bool ok = callOk(kBusName, path.c_str(), kObject, member, nullptr, &error);
    lastError_ = error;
    return ok;
  }
  const std::string& lastError() const { return lastError_; }

  // Keeps the names of the object's events that reach this connection.
  void watchEvents() {
    watchSignals("org.varnik.IVARNIKFBH21_Events",
                 [this](sd_bus_message* m) { seen.emplace_back(sd_bus_message_get_member(m)); });
  }
  std::vector<std::string> seen;

  // An asynchronous call of a member; its reply (first value, Int32) lands in `result`
  // and "reply" in `seen`.
  struct Pending {
    varnik::testing::SlotHandle slot;
    bool done = false;
    std::int32_t result = -999;
    Client* client = nullptr;
  };
  template <class... A>
  void callAsync(Pending& p, const std::string& path, const char* member, const char* signature, A... args) {
    p.client = this;
    varnik::testing::MessageHandle m;
    sd_bus_message_new_method_call(bus(), m.out(), kBusName, path.c_str(), kIface, member);
    sd_bus_message_append(m.get(), signature, args...);
    sd_bus_call_async(bus(), p.slot.out(), m.get(), &Client::onReply, &p, kLongCall);
  }

 private:
  static int onReply(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* p = static_cast<Pending*>(userdata);
    p->done = true;
    if (sd_bus_message_get_error(m) == nullptr) sd_bus_message_read(m, "i", &p->result);
    p->client->seen.emplace_back("reply");
    return 1;
  }
  std::string lastError_;
};

class Fbh21Bus : public ::testing::Test {
 protected:
  Fbh21Bus() : device(sim::Format::Type2) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    ::setenv("VARNIK_COMMON_APPDATA", (root.path / "app").c_str(), 1);
    ::setenv("HOME", (root.path / "home").c_str(), 1);
    device.set_handler([](std::uint16_t cmd, const std::string&) -> sim::Reply {
      return cmd == 90 ? deviceInfo("KT-810X") : sim::type2_fields(0);
    });
    tcpPort = device.listen_tcp();
    ::setenv(("VARNIK_COM" + std::to_string(kFbh21ComPort)).c_str(), device.open_pty().c_str(), 1);
    server = std::make_unique<BusServer>(typeLibrary(), classFactories(), BusServer::Options{});
    server->start();
  }
  ~Fbh21Bus() override { server->shutdown(); }

  // A new object of `client` opened on the simulator's TCP port or its pseudo-terminal.
  std::string opened(Client& client, bool serial = false) {
    const std::string path = client.create();
    const std::int32_t set = serial ? client.callInt(path, "set_RS232", "ii", kFbh21ComPort, 115200)
                                    : client.callInt(path, "set_TCPIP", "sq", "127.0.0.1", tcpPort);
    EXPECT_EQ(set, 0);
    EXPECT_EQ(client.callInt(path, "open_Connection", nullptr), 0);
    return path;
  }

  varnik::testing::TempDir root;
  varnik::testing::PrivateBus bus;
  sim::Simulator device;
  std::uint16_t tcpPort = 0;
  std::unique_ptr<BusServer> server;
};

TEST_F(Fbh21Bus, EventsReachTheAdvisedClientOnlyInOrderBeforeTheReply) {
  Client owner(bus.address()), other(bus.address());
  owner.watchEvents();
  other.watchEvents();
  const std::string path = owner.create();
  ASSERT_TRUE(owner.object(path, "Advise"));
  ASSERT_EQ(owner.callInt(path, "set_TCPIP", "sq", "127.0.0.1", tcpPort), 0);
  ASSERT_EQ(owner.callInt(path, "open_Connection", nullptr), 0);
  owner.processUntil([&] { return !owner.seen.empty() && owner.seen.back() == "OnAfterOpenConnection"; }, 2s);
  owner.seen.clear();

  device.push_fault(sim::Fault::syn(1, 20).for_command(48));
  Client::Pending call;
  owner.callAsync(call, path, "execute_Command_01", "iss", 48, "1", "");
  ASSERT_TRUE(owner.processUntil([&] { return call.done; }, 10s));
  EXPECT_EQ(call.result, 0);
  EXPECT_EQ(owner.seen,
            (std::vector<std::string>{"OnSendCommand", "OnWait", "OnStatusChange", "OnReceiveAnswer", "reply"}));
  other.processUntil([] { return false; }, 200ms);
  EXPECT_TRUE(other.seen.empty());
  // One sink unless objects are registered as active objects.
  EXPECT_FALSE(other.object(path, "Advise"));
  EXPECT_EQ(other.lastError(), "org.varnik.Error.AdviseLimit");
}

TEST_F(Fbh21Bus, TheReplyCarriesTheResultThenTheOutputs) {
  Client client(bus.address());
  const std::string path = opened(client, true);
  const Client::CommandReply first = client.command01(path, 48, "1", "old");
  EXPECT_EQ(first.result, 0);
  EXPECT_EQ(first.text, "0") << "the device's answer in place of what the client passed";
  const varnik::testing::MessageHandle reply =
      client.call(kBusName, path.c_str(), kIface, "execute_Command_02",
                  [](sd_bus_message* m) { sd_bus_message_append(m, "is", std::int32_t{48}, "1"); });
  ASSERT_TRUE(reply);
  const char* text = nullptr;
  ASSERT_GE(sd_bus_message_read(reply.get(), "s", &text), 0);
  EXPECT_STREQ(text, "0");
}

// The device executed the command and answered with U+0000 in the data: the result stands,
// the text arrives cut there and OnError tells the cut before the reply.
TEST_F(Fbh21Bus, ACutAnswerKeepsTheResultOfTheExecutedCommandAndOnErrorTellsTheCut) {
  device.set_handler([](std::uint16_t cmd, const std::string&) -> sim::Reply {
    if (cmd == 90) return deviceInfo("KT-810X");
    return cmd == 33 ? sim::type2_fields(0, {std::string("ab\0cd", 5)}) : sim::type2_fields(0);
  });
  Client client(bus.address());
  std::vector<std::string> seen;
  std::vector<std::int32_t> errorCodes;
  client.watchSignals("org.varnik.IVARNIKFBH21_Events", [&](sd_bus_message* m) {
    seen.emplace_back(sd_bus_message_get_member(m));
    std::int32_t code = 0;
    if (seen.back() == "OnError" && sd_bus_message_read(m, "i", &code) >= 0) errorCodes.push_back(code);
  });
  const std::string path = opened(client);
  ASSERT_TRUE(client.object(path, "Advise"));
  const Client::CommandReply cut = client.command01(path, 33, "[\\00]", "");
  EXPECT_EQ(cut.result, 0) << "the command the device executed does not look failed";
  EXPECT_EQ(cut.text, "0\tab");
  // The signals came before the reply; they are handed out now.
  client.processUntil([&] { return !errorCodes.empty(); }, 2s);
  EXPECT_EQ(errorCodes, std::vector<std::int32_t>{-9});
  EXPECT_EQ(seen.back(), "OnError") << "the cut is told after the member's own events";
  EXPECT_EQ(client.callInt(path, "lastError_Code", nullptr), 0);
}

TEST_F(Fbh21Bus, CancelLoopFromASecondConnectionStopsALoopingScript) {
  Client runner(bus.address()), canceller(bus.address());
  runner.watchEvents();
  const std::string path = opened(runner);
  ASSERT_TRUE(runner.object(path, "Advise"));
  Client::Pending script;
  runner.callAsync(script, path, "execute_Script", "s", ":again\n49,x\ngoto:again");
  auto rows = [&] { return std::count(runner.seen.begin(), runner.seen.end(), "OnScriptRowExecute"); };
  ASSERT_TRUE(runner.processUntil([&] { return rows() >= 3; }, 10s));
  const auto t0 = std::chrono::steady_clock::now();
  canceller.callInt(path, "cancel_Loop", nullptr);
  EXPECT_TRUE(canceller.lastError().empty()) << canceller.lastError();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms) << "an immediate member passes the running script";
  ASSERT_TRUE(runner.processUntil([&] { return script.done; }, 5s));
  EXPECT_EQ(script.result, -33010);
  EXPECT_EQ(runner.seen.back(), "reply");
  EXPECT_EQ(runner.callInt(path, "lastError_Code", nullptr), -33010);
}

TEST_F(Fbh21Bus, AClientThatReleasesOrLeavesWhileConnectedLeavesThePortFree) {
  for (const bool leaves : {false, true}) {
    SCOPED_TRACE(leaves ? "leaves the bus" : "releases");
    auto first = std::make_unique<Client>(bus.address());
    const std::string path = opened(*first, true);
    if (leaves)
      first.reset();  // no Release
    else
      ASSERT_TRUE(first->object(path, "Release"));
    Client second(bus.address());
    const std::string again = opened(second, true);
    EXPECT_NE(again, path);
    ASSERT_TRUE(second.object(again, "Release"));
  }
}

// A client that dies while its looping script runs, with another one queued, leaves the port
// free: the end of its object stops the script and starts no other, so a new client opens the
// port at once.
TEST_F(Fbh21Bus, AClientThatDiesDuringALoopingScriptLeavesThePortFree) {
  auto dying = std::make_unique<Client>(bus.address());
  dying->watchEvents();
  const std::string path = opened(*dying, true);
  ASSERT_TRUE(dying->object(path, "Advise"));
  Client::Pending script, queued;
  dying->callAsync(script, path, "execute_Script", "s", ":again\n49,x\ngoto:again");
  dying->callAsync(queued, path, "execute_Script", "s", ":again\n49,x\ngoto:again");
  auto rows = [&] { return std::count(dying->seen.begin(), dying->seen.end(), "OnScriptRowExecute"); };
  ASSERT_TRUE(dying->processUntil([&] { return rows() >= 3; }, 10s));
  script.slot.reset();
  queued.slot.reset();
  dying.reset();  // no Release, no cancel_Loop

  Client next(bus.address());
  const std::string again = next.create();
  ASSERT_EQ(next.callInt(again, "set_RS232", "ii", kFbh21ComPort, 115200), 0);
  std::int32_t result = -999;
  const auto until = std::chrono::steady_clock::now() + 5s;
  while ((result = next.callInt(again, "open_Connection", nullptr)) != 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(result, 0);
}

TEST_F(Fbh21Bus, ActiveObjectsAdmitManySinks) {
  Client setup(bus.address());
  const std::string first = setup.create();
  EXPECT_NE(setup.callInt(first, "set_BehaviorOnOpenClose", "bbbbb", 1, 1, 1, 1, 1), -999);
  std::string error;
  varnik::testing::objectPathOf(setup.call(
      kBusName, kFactoryPath, "org.varnik.Server", "GetActiveObject",
      [](sd_bus_message* m) { sd_bus_message_append(m, "s", guids::kVARNIK_FBH21); }, &error));
  EXPECT_EQ(error, "org.varnik.Error.Unavailable") << "registered only when created with the setting on";
  // Objects created from now on are registered and take several sinks.
  const std::string active = setup.create();
  const std::string found = varnik::testing::objectPathOf(
      setup.call(kBusName, kFactoryPath, "org.varnik.Server", "GetActiveObject",
                 [](sd_bus_message* m) { sd_bus_message_append(m, "s", guids::kVARNIK_FBH21); }));
  EXPECT_EQ(found, active);
  Client a(bus.address()), b(bus.address());
  EXPECT_TRUE(a.object(active, "Advise"));
  EXPECT_TRUE(b.object(active, "Advise"));
  // DestroyInstance ends the object whatever references remain.
  setup.callInt(active, "DestroyInstance", nullptr);
  EXPECT_TRUE(setup.lastError().empty()) << setup.lastError();
  for (int i = 0; i < 50 && setup.callInt(active, "lastError_Code", nullptr) != -999; ++i)
    std::this_thread::sleep_for(20ms);
  EXPECT_EQ(setup.callInt(active, "lastError_Code", nullptr), -999);
}

TEST(Fbh21Tables, EveryMemberAndEventWithItsDispatchIdentifier) {
  const auto& members = TVARNIK_FBH21::dispatchTable().members;
  EXPECT_EQ(members.size(), 119u);
  std::set<std::int32_t> dispids;
  std::set<std::string> busNames;
  for (const auto& m : members) {
    dispids.insert(m.dispid);
    EXPECT_TRUE(busNames.insert(m.busName()).second) << m.busName();
  }
  EXPECT_EQ(dispids.size(), 0x139u - 0xC9u + 1u);
  EXPECT_EQ(*dispids.begin(), 0xC9);
  EXPECT_EQ(*dispids.rbegin(), 0x139);
  const auto& events = TVARNIK_FBH21::eventTable().events;
  EXPECT_EQ(events.size(), 18u);
  const auto* call = TVARNIK_FBH21::dispatchTable().find("execute_Command_01");
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->inSignature(), "iss");
  EXPECT_EQ(call->outSignature(), "is");
  EXPECT_EQ(TVARNIK_FBH21::dispatchTable().find("cancel_Loop")->dispatch, platform::automation::Dispatch::Immediate);
  const std::string xml = platform::automation::typeLibraryXml(typeLibrary());
  for (const char* part : {"dispid=\"0x138\"", "name=\"OnScriptRowExecute\"", "TDeviceModel"})
    EXPECT_NE(xml.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace varnik::server::testing
