// What the bus and the apartment add to a call: a trivial member of VARNIK_FBH21 (reading a
// setting) called through a private bus (object created once, called many times) and the same
// member called in-process, in one run. Reported per call: both times, their ratio and their
// difference (the goal: under 100 microseconds added per call), and, for comparison, a ping
// through the same bus that the server's bus thread answers without an apartment.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>

#include "support/bus_rig.hpp"
#include "platform/automation/bus_server.hpp"
#include "platform/automation/recording_host.hpp"
#include "server/class_factories.hpp"
#include "server/type_library.hpp"
#include "server/varnik_fbh21.hpp"

namespace {

namespace automation = varnik::platform::automation;
using Clock = std::chrono::steady_clock;

void BM_TrivialMemberBusVersusInProcess(benchmark::State& state) {
  varnik::testing::TempDir root;
  ::setenv("VARNIK_COMMON_APPDATA", (root.path / "app").c_str(), 1);
  varnik::testing::PrivateBus bus;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  automation::BusServer server(varnik::server::typeLibrary(), varnik::server::classFactories(), {});
  server.start();
  varnik::testing::BusClient client(bus.address());
  const std::string path = client.createInstance("VARNIK_FBH21");
  if (path.empty()) {
    state.SkipWithError("CreateInstance failed");
    return;
  }
  automation::RecordingHost host;
  varnik::server::TVARNIK_FBH21 local(host);
  const automation::Member* member = local.dispatchInterface().find("trackingMode");

  Clock::duration viaBus{}, inProcess{}, ping{};
  for (auto _ : state) {
    // The bus alone: a ping that the server's connection answers on its bus thread.
    const auto p0 = Clock::now();
    client.call(automation::kBusName, path.c_str(), "org.freedesktop.DBus.Peer", "Ping");
    ping += Clock::now() - p0;
    const auto t0 = Clock::now();
    automation::MessageHandle reply =
        client.call(automation::kBusName, path.c_str(), "org.varnik.IVARNIK_FBH21", "trackingMode");
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(automation::invokeMember(local, *member, {}));
    const auto t2 = Clock::now();
    reply.reset();  // outside both times
    viaBus += t1 - t0;
    inProcess += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  const double busUs = std::chrono::duration<double, std::micro>(viaBus).count() / n;
  const double localUs = std::chrono::duration<double, std::micro>(inProcess).count() / n;
  state.counters["bus_us_per_call"] = busUs;
  state.counters["in_process_us_per_call"] = localUs;
  state.counters["added_us_per_call"] = busUs - localUs;
  state.counters["ratio"] = localUs > 0 ? busUs / localUs : 0;
  // What the apartment and its hand-over add beyond the bus's own round trip.
  state.counters["apartment_us_per_call"] = busUs - std::chrono::duration<double, std::micro>(ping).count() / n;
}
BENCHMARK(BM_TrivialMemberBusVersusInProcess)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
