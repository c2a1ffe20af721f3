// What the bus and the VARNIK_FBH21 object add to one device command: execute_Command_01
// through a private bus (object created and connected once, then called many times) against
// the device component's customCommand called in this process, both on the same device
// simulator over loopback TCP in one run (the object's connection is closed before the
// device component opens its own, since the simulator serves one TCP client at a time).
// Reported per command: both times, their ratio and their difference (the goal: the bus and
// object layers add less than 100 microseconds per call), and the difference split into the
// bus's own round trip (a ping answered by the server's bus thread), what the object's member
// adds (the member called in this process, events recorded) and what the apartment adds.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <functional>

#include "support/bus_rig.hpp"
#include "bench_rig.hpp"
#include "platform/automation/bus_server.hpp"
#include "platform/automation/recording_host.hpp"
#include "server/class_factories.hpp"
#include "server/type_library.hpp"
#include "server/varnik_fbh21.hpp"
#include "simulator/simulator.hpp"

namespace {

namespace automation = varnik::platform::automation;
namespace sim = varnik::sim;
using Clock = std::chrono::steady_clock;
using varnik::bench::callInt;

constexpr std::uint16_t kCommand = 48;

void BM_ExecuteCommandBusVersusCustomCommand(benchmark::State& state) {
  varnik::testing::TempDir root;
  ::setenv("VARNIK_COMMON_APPDATA", (root.path / "app").c_str(), 1);
  sim::Simulator device(sim::Format::Type2);
  device.set_handler([](std::uint16_t cmd, const std::string&) -> sim::Reply {
    return cmd == 90 ? sim::type2_fields(0, {"KT-810X", "1.00", "01.12.2026", "10:30", "ABCD", "SW1", "SN1", "FM1"})
                     : sim::type2_fields(0, {"OK"});
  });
  const std::uint16_t port = device.listen_tcp();

  varnik::testing::PrivateBus bus;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  automation::BusServer server(varnik::server::typeLibrary(), varnik::server::classFactories(), {});
  server.start();
  varnik::testing::BusClient client(bus.address());
  const std::string path = client.createInstance("VARNIK_FBH21");
  const auto address = [port](sd_bus_message* m) { sd_bus_message_append(m, "sq", "127.0.0.1", port); };
  if (path.empty() || callInt(client, path, "set_TCPIP", address) != 0 ||
      callInt(client, path, "open_Connection") != 0) {
    state.SkipWithError("the object could not open the simulator");
    return;
  }

  const auto command = [](sd_bus_message* m) { sd_bus_message_append(m, "iss", std::int32_t{kCommand}, "1", ""); };
  Clock::duration viaBus{}, ping{};
  std::int64_t failures = 0;
  for (auto _ : state) {
    // The bus's own round trip: a ping that the server's bus thread answers.
    const auto p0 = Clock::now();
    client.call(automation::kBusName, path.c_str(), "org.freedesktop.DBus.Peer", "Ping");
    const auto t0 = Clock::now();
    failures += callInt(client, path, "execute_Command_01", command) != 0;
    viaBus += Clock::now() - t0;
    ping += t0 - p0;
  }
  callInt(client, path, "CLOSE_CONNECTION");

  // The same member called in this process (its events recorded, not sent): what the object
  // itself adds, without the bus and the apartment.
  Clock::duration member{};
  {
    automation::RecordingHost host;
    varnik::server::TVARNIK_FBH21 object(host);
    automation::call(object, "set_TCPIP", {std::u16string(u"127.0.0.1"), port});
    if (std::get<std::int32_t>(automation::call(object, "open_Connection").reply.at(0)) != 0) {
      state.SkipWithError("the in-process object could not open the simulator");
      return;
    }
    const std::vector<automation::Value> in{std::int32_t{kCommand}, std::u16string(u"1"), std::u16string()};
    const automation::Member* row = object.dispatchInterface().find("execute_Command_01");
    for (std::int64_t i = 0; i < state.iterations(); ++i) {
      if (i % 100 == 0) host.clear();
      const auto t0 = Clock::now();
      failures += std::get<std::int32_t>(automation::invokeMember(object, *row, in).reply.at(0)) != 0;
      member += Clock::now() - t0;
    }
    automation::call(object, "CLOSE_CONNECTION");
  }

  // The same command and input through the device component alone, set up by the same model.
  varnik::bench::LocalDevice local(port);
  if (local.open() != 0) {
    state.SkipWithError("the device component could not open the simulator");
    return;
  }
  Clock::duration inProcess{};
  std::u16string output;
  for (std::int64_t i = 0; i < state.iterations(); ++i) {
    const auto t0 = Clock::now();
    failures += !local.device.customCommand(kCommand, u"1\t", output);
    inProcess += Clock::now() - t0;
  }
  local.close();

  const double n = static_cast<double>(state.iterations());
  const double busUs = std::chrono::duration<double, std::micro>(viaBus).count() / n;
  const double localUs = std::chrono::duration<double, std::micro>(inProcess).count() / n;
  state.counters["bus_us_per_call"] = busUs;
  state.counters["custom_command_us_per_call"] = localUs;
  state.counters["added_us_per_call"] = busUs - localUs;
  state.counters["ratio"] = localUs > 0 ? busUs / localUs : 0;
  // Of what is added: the bus's round trip, and the rest (apartment hand-over, the object's
  // member with its checks, input rules and events).
  const double pingUs = std::chrono::duration<double, std::micro>(ping).count() / n;
  const double memberUs = std::chrono::duration<double, std::micro>(member).count() / n;
  state.counters["bus_round_trip_us"] = pingUs;
  state.counters["member_in_process_us"] = memberUs;
  state.counters["object_member_adds_us"] = memberUs - localUs;
  state.counters["apartment_adds_us"] = busUs - memberUs - pingUs;
  state.counters["failures"] = static_cast<double>(failures);
}
BENCHMARK(BM_ExecuteCommandBusVersusCustomCommand)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
