// An object that ends while its member waits for a device that has fallen silent, in the real
// server process over a real private bus, with the device simulator in this process behind a
// pseudo-terminal or a loopback TCP port and the longest time-outs the classes take: the wait
// ends at once and the port is closed, so another client opens the same port within two
// seconds, whether the holder dies, releases the object or the server stops.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "fbh21_rig.hpp"
#include "platform/automation/bus_server.hpp"

namespace varnik::server::testing {
namespace {

using namespace std::chrono_literals;
using platform::automation::kBusName;
using varnik::testing::BusClient;
using varnik::testing::MessageHandle;
using varnik::testing::SlotHandle;
using Clock = std::chrono::steady_clock;
using Build = std::function<void(sd_bus_message*)>;

constexpr int kComPort = kFbh21ComPort;
constexpr std::uint32_t kMax = 0xFFFFFFFFu;  // the longest time-out a serial line takes
constexpr auto kFreeWithin = 2s;

// A member call whose reply is awaited later; its first value (an Int32) lands in `result`.
struct Pending {
  SlotHandle slot;
  bool done = false;
  std::int32_t result = -999;
  static int on(sd_bus_message* m, void* self, sd_bus_error*) {
    auto* p = static_cast<Pending*>(self);
    p->done = true;
    if (sd_bus_message_get_error(m) == nullptr) sd_bus_message_read(m, "i", &p->result);
    return 1;
  }
};

void callAsync(BusClient& c, Pending& p, const std::string& path, const char* iface, const char* member,
               const Build& build) {
  MessageHandle m;
  sd_bus_message_new_method_call(c.bus(), m.out(), kBusName, path.c_str(), iface, member);
  build(m.get());
  sd_bus_call_async(c.bus(), p.slot.out(), m.get(), &Pending::on, &p, 30'000'000);
}

// What a class needs of the test: the device it talks to, how an object of it opens the
// simulator's port with the longest time-outs (its result, 0 when open), and the member that
// then sends `command` and waits for the answer.
struct ClassUse {
  const char* name;
  const char* iface;
  sim::Format format;
  std::function<sim::Reply(std::uint16_t, const std::string&)> device;
  std::function<std::int32_t(BusClient&, const std::string& path, std::uint16_t tcpPort)> open;
  const char* member;
  Build args;
  std::uint16_t command;
};

enum class End { ClientDies, ClientReleases, ServerStops };

struct Case {
  const char* name;
  const ClassUse* use;
  sim::Transport transport;
  End end;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::int32_t callInt(BusClient& c, const std::string& path, const char* iface, const char* member,
                     const Build& build = nullptr) {
  return c.callInt(kBusName, path.c_str(), iface, member, build);
}

const ClassUse kFbh21{
    "VARNIK_FBH21",
    "org.varnik.IVARNIK_FBH21",
    sim::Format::Type2,
    [](std::uint16_t cmd, const std::string&) -> sim::Reply {
      return cmd == 90 ? deviceInfo("KT-810X") : sim::type2_fields(0);
    },
    [](BusClient& c, const std::string& path, std::uint16_t tcpPort) {
      const char* iface = "org.varnik.IVARNIK_FBH21";
      const std::int32_t set =
          tcpPort != 0 ? callInt(c, path, iface, "set_TCPIP",
                                 [&](sd_bus_message* m) { sd_bus_message_append(m, "sq", "127.0.0.1", tcpPort); })
                       : callInt(c, path, iface, "set_RS232",
                                 [](sd_bus_message* m) { sd_bus_message_append(m, "ii", kComPort, 115200); });
      if (set != 0) return set;
      const std::int32_t opened = callInt(c, path, iface, "open_Connection");
      if (opened != 0) return opened;
      // The longest silence before each byte, and on the serial line the longest waits.
      if (!c.callOk(kBusName, path.c_str(), iface, "put_read_TimeOutValue",
                    [](sd_bus_message* m) { sd_bus_message_append(m, "q", std::uint16_t{65535}); }))
        return -998;
      if (tcpPort != 0) return 0;
      return callInt(c, path, iface, "set_RS232_Timeouts",
                     [](sd_bus_message* m) { sd_bus_message_append(m, "uuuuu", kMax, kMax, kMax, kMax, kMax); });
    },
    "execute_Command_01",
    [](sd_bus_message* m) { sd_bus_message_append(m, "iss", 74, "", ""); },
    74};

const ClassUse kVarnik{"VARNIK", "org.varnik.IVARNIK_BAH", sim::Format::Type1,
                       [](std::uint16_t cmd, const std::string&) -> sim::Reply {
                         return cmd == 90 ? "1.00BH 01Jan24 1200,ABCD,SW01,10,AB123456,FM1" : "10,8,2";
                       },
                       // The class takes no time-outs of its own: its fixed ones (3.2 s for a byte) apply.
                       [](BusClient& c, const std::string& path, std::uint16_t) {
                         return callInt(c, path, "org.varnik.IVARNIK_BAH", "initAndConnectToFP_2",
                                        [](sd_bus_message* m) { sd_bus_message_append(m, "ii", kComPort, 9600); });
                       },
                       "C_56_0_0", [](sd_bus_message* m) { sd_bus_message_append(m, "sss", "", "", ""); }, 56};

const ClassUse kKt810{
    "KT810_AX",
    "org.varnik.IKT810_FBH",
    sim::Format::Type1,
    [](std::uint16_t cmd, const std::string& data) -> sim::Reply {
      const std::string quiet(6, '\x80');
      if (cmd == 90)
        return {data == "#" ? "FP,BA,KT810,M1,2,17,305,KT000123" : "1.00,01.12.26,10:30,A,S,BA,SN,FM", quiet};
      if (cmd == 83) return {"2,10101,17.00,0.00,5.00,0.00,0.00", quiet};
      if (cmd == 45) return {"P", quiet};
      return {"", quiet};
    },
    [](BusClient& c, const std::string& path, std::uint16_t) {
      return callInt(c, path, "org.varnik.IKT810_FBH", "initAndConnectToFP", [](sd_bus_message* m) {
        sd_bus_message_append(m, "iiuuuuubbibbbbb", kComPort, 9600, kMax, kMax, kMax, kMax, kMax, 0, 0, 2, 0, 1, 1, 1,
                              1);
      });
    },
    "command_45_0_0",
    [](sd_bus_message* m) { sd_bus_message_append(m, "s", ""); },
    45};

class ObjectEnd : public ::testing::TestWithParam<Case> {
 protected:
  ObjectEnd() : use(*GetParam().use), device(use.format) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    ::setenv("VARNIK_COMMON_APPDATA", (root.path / "app").c_str(), 1);
    ::setenv("HOME", (root.path / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root.path / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root.path / "data").c_str(), 1);
    ::unsetenv("DISPLAY");
    device.set_handler(use.device);
    if (GetParam().transport == sim::Transport::Tcp) tcpPort = device.listen_tcp();
    ::setenv(("VARNIK_COM" + std::to_string(kComPort)).c_str(), device.open_pty().c_str(), 1);
    server =
        std::make_unique<varnik::testing::ServerProcess>(std::vector<std::string>{VARNIK_SERVER_PATH, "/Automation"});
  }

  std::int32_t open(BusClient& c, const std::string& path) { return use.open(c, path, tcpPort); }

  // Opens the port again and again, as a till that restarts does, until it opens or five
  // seconds have passed; the time it took, or nothing when it never opened.
  std::optional<Clock::duration> reopen(BusClient& c, const std::string& path, Clock::time_point from) {
    while (Clock::now() - from < 5s) {
      if (open(c, path) == 0) return Clock::now() - from;
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }

  const ClassUse& use;
  varnik::testing::TempDir root;
  varnik::testing::PrivateBus bus;
  sim::Simulator device;
  std::uint16_t tcpPort = 0;
  std::unique_ptr<varnik::testing::ServerProcess> server;
};

TEST_P(ObjectEnd, TheBlockedWaitEndsAtOnceAndThePortIsFreeForAnotherClient) {
  const Case& c = GetParam();
  // The next till holds its object from the start: a server started for clients ends with its
  // last object.
  BusClient next(bus.address());
  const std::string nextPath = next.createWhenServing(use.name);
  ASSERT_FALSE(nextPath.empty());

  auto holder = std::make_unique<BusClient>(bus.address());
  const std::string path = holder->createInstance(use.name);
  ASSERT_FALSE(path.empty());
  ASSERT_EQ(open(*holder, path), 0);

  // The device falls silent; the member sends its command and waits for the answer.
  device.set_persistent_fault(sim::Fault::silence());
  device.clear_records();
  Pending call;
  callAsync(*holder, call, path, use.iface, use.member, use.args);
  const auto sent = [&] {
    for (const sim::Frame& f : device.frames())
      if (f.valid() && f.cmd == use.command) return true;
    return false;
  };
  ASSERT_TRUE(holder->processUntil(sent, 5s));
  holder->processUntil([] { return false; }, 300ms);
  ASSERT_FALSE(call.done) << "the member waits for the answer";

  const auto t0 = Clock::now();
  switch (c.end) {
    case End::ClientDies:
      call.slot.reset();
      holder.reset();  // no Release: its connection is gone
      break;
    case End::ClientReleases:
      ASSERT_TRUE(holder->callOk(kBusName, path.c_str(), "org.varnik.Object", "Release"));
      ASSERT_TRUE(holder->processUntil([&] { return call.done; }, 5s));
      EXPECT_LT(Clock::now() - t0, kFreeWithin) << "the member's reply comes at once";
      // What the caller sees: the code the object ends a script with as well.
      EXPECT_EQ(call.result, -33010);
      break;
    case End::ServerStops:
      ::kill(server->pid(), SIGTERM);
      EXPECT_EQ(server->waitFor(5s), 0);
      EXPECT_LT(Clock::now() - t0, kFreeWithin) << "the server ends at once";
      return;
  }
  device.set_persistent_fault(std::nullopt);
  const std::optional<Clock::duration> took = reopen(next, nextPath, t0);
  ASSERT_TRUE(took.has_value()) << "the port never became free";
  EXPECT_LT(*took, kFreeWithin);
}

INSTANTIATE_TEST_SUITE_P(Classes, ObjectEnd,
                         ::testing::Values(Case{"Fbh21PtyClientDies", &kFbh21, sim::Transport::Pty, End::ClientDies},
                                           Case{"Fbh21TcpClientDies", &kFbh21, sim::Transport::Tcp, End::ClientDies},
                                           Case{"Fbh21PtyClientReleases", &kFbh21, sim::Transport::Pty,
                                                End::ClientReleases},
                                           Case{"Fbh21TcpServerStops", &kFbh21, sim::Transport::Tcp, End::ServerStops},
                                           Case{"Fbh21PtyServerStops", &kFbh21, sim::Transport::Pty, End::ServerStops},
                                           Case{"VarnikPtyClientDies", &kVarnik, sim::Transport::Pty, End::ClientDies},
                                           Case{"Kt810PtyClientDies", &kKt810, sim::Transport::Pty, End::ClientDies},
                                           Case{"Kt810PtyServerStops", &kKt810, sim::Transport::Pty, End::ServerStops}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnik::server::testing
