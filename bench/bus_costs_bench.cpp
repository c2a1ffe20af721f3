// What the automation server costs beside a minimal D-Bus service, in one run on one private
// bus: the server (varnik-server /Automation, a process of its own) with a VARNIK_FBH21 object
// connected to the device simulator over loopback TCP, and a minimal sd-bus service of this
// benchmark (one method returning an int, answered on its own bus thread, in a process of its
// own as well). Measured per call:
//   - the minimal service's call;
//   - the server's trivial member lastError_Code;
//   - execute_Command_01(74) (the status command) through the bus;
//   - the server's CPU per trivial member and per status command (its process CPU clock, over
//     a run of that call only), and the minimal service's CPU per call;
//   - the device component's customCommand(74) in this process against the same simulator
//     (its time and the calling thread's CPU).
// Printed: trivial member / minimal call (goal <= 1.15), (execute_Command_01 through the bus -
// customCommand) / minimal call (goal <= 1.5), and server CPU per status command /
// customCommand's time (goal <= 1.6; the same against customCommand's own CPU is printed too).
//
// VARNIK_BENCH_SERVER=<path>: another server executable is measured (an older build, say).
// VARNIK_BENCH_CALLGRIND=<file>: the server runs under callgrind and writes its profiles there
// (the times are then meaningless; the profiles show what the server spends): <file>.1 of the
// run of trivial members alone, <file>.2 of the status commands alone, <file> of the rest.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "support/bus_rig.hpp"
#include "bench_rig.hpp"
#include "platform/automation/bus_server.hpp"
#include "simulator/simulator.hpp"

namespace {

namespace automation = varnik::platform::automation;
namespace sim = varnik::sim;
using Clock = std::chrono::steady_clock;
using varnik::bench::callInt;

constexpr std::uint16_t kStatusCommand = 74;
constexpr const char* kMinimalName = "org.varnik.BenchMinimal";
constexpr const char* kMinimalPath = "/org/varnik/BenchMinimal";
constexpr const char* kMinimalInterface = "org.varnik.BenchMinimal";

int answerValue(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "i", 42); }

// Unprivileged: any client of the session bus may call it, so sd-bus asks the bus for no
// credentials of the caller first.
const sd_bus_vtable kMinimalVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Value", "", "i", answerValue, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

// One method returning an int, in a process of its own (as the server is) whose one thread
// runs its connection. Killed when the object goes.
class MinimalService {
 public:
  // Forks before the caller starts threads of its own.
  explicit MinimalService(const std::string& address) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    sd_bus* bus = nullptr;
    sd_bus_slot* slot = nullptr;
    int r = sd_bus_new(&bus);
    if (r >= 0) r = sd_bus_set_address(bus, address.c_str());
    if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
    if (r >= 0) r = sd_bus_start(bus);
    if (r >= 0) r = sd_bus_add_object_vtable(bus, &slot, kMinimalPath, kMinimalInterface, kMinimalVtable, nullptr);
    if (r >= 0) r = sd_bus_request_name(bus, kMinimalName, 0);
    while (r >= 0) {
      r = sd_bus_process(bus, nullptr);
      if (r == 0) r = sd_bus_wait(bus, UINT64_MAX);
    }
    std::fprintf(stderr, "the minimal service ended: %s\n", std::strerror(-r));
    ::_exit(1);
  }
  ~MinimalService() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  MinimalService(const MinimalService&) = delete;
  MinimalService& operator=(const MinimalService&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// The CPU time a process has used so far (all its threads), in microseconds.
double processCpuUs(pid_t pid) {
  clockid_t id;
  timespec ts{};
  if (clock_getcpuclockid(pid, &id) != 0 || clock_gettime(id, &ts) != 0) return 0;
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

double threadCpuUs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

double us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

bool underCallgrind() {
  const char* out = std::getenv("VARNIK_BENCH_CALLGRIND");
  return out != nullptr && *out != '\0';
}

// Under callgrind: zeroes the server's counts ("-z") or writes a profile of what it counted
// since ("--dump=<what>"), so that a profile holds one kind of call only.
void profilerControl(pid_t server, const char* what) {
  if (!underCallgrind()) return;
  varnik::testing::Child control({"/usr/bin/callgrind_control", what, std::to_string(server)});
  control.waitFor(std::chrono::seconds(30));
}

// The server process, started on the private bus; ended with SIGTERM.
varnik::testing::Child startServer(const std::string& root) {
  ::setenv("VARNIK_COMMON_APPDATA", (root + "/app").c_str(), 1);
  ::setenv("HOME", (root + "/home").c_str(), 1);
  ::unsetenv("DISPLAY");
  const char* other = std::getenv("VARNIK_BENCH_SERVER");
  std::vector<std::string> argv{other != nullptr && *other != '\0' ? other : VARNIK_SERVER_PATH, "/Automation"};
  if (underCallgrind())
    argv.insert(argv.begin(), {"/usr/bin/valgrind", "--tool=callgrind",
                               std::string("--callgrind-out-file=") + std::getenv("VARNIK_BENCH_CALLGRIND")});
  return varnik::testing::Child(argv);
}

void BM_ServerBesideMinimalService(benchmark::State& state) {
  varnik::testing::TempDir root;
  varnik::testing::PrivateBus bus;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  ::unsetenv("DBUS_STARTER_ADDRESS");
  MinimalService minimal(bus.address());
  sim::Simulator device(sim::Format::Type2);
  device.set_handler([](std::uint16_t cmd, const std::string&) -> sim::Reply {
    return cmd == 90 ? sim::type2_fields(0, {"KT-810X", "1.00", "01.12.2026", "10:30", "ABCD", "SW1", "SN1", "FM1"})
                     : sim::type2_fields(0, {"OK"});
  });
  const std::uint16_t port = device.listen_tcp();

  varnik::testing::Child server = startServer(root.path.string());
  varnik::testing::BusClient client(bus.address());
  std::string path;
  for (const auto until = Clock::now() + std::chrono::seconds(30); path.empty() && Clock::now() < until;) {
    path = client.createInstance("VARNIK_FBH21");
    if (path.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The minimal service has taken its name once it answers.
  bool minimalUp = false;
  for (const auto until = Clock::now() + std::chrono::seconds(10); !minimalUp && Clock::now() < until;) {
    minimalUp = client.callOk(kMinimalName, kMinimalPath, kMinimalInterface, "Value");
    if (!minimalUp) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!minimalUp) {
    state.SkipWithError("the minimal service does not answer");
    return;
  }
  const auto address = [port](sd_bus_message* m) { sd_bus_message_append(m, "sq", "127.0.0.1", port); };
  if (path.empty() || callInt(client, path, "set_TCPIP", address) != 0 ||
      callInt(client, path, "open_Connection") != 0) {
    state.SkipWithError("the server's object could not open the simulator");
    return;
  }

  const auto status = [](sd_bus_message* m) { sd_bus_message_append(m, "iss", std::int32_t{kStatusCommand}, "", ""); };
  std::int64_t failures = 0;
  // The three calls in turn, each first in every third round, so that whatever drifts during
  // the run or follows one call touches all of them alike.
  Clock::duration minimalTime{}, trivialTime{}, commandTime{};
  const std::function<void()> calls[] = {
      [&] { failures += !client.callOk(kMinimalName, kMinimalPath, kMinimalInterface, "Value"); },
      [&] { failures += callInt(client, path, "lastError_Code") != 0; },
      [&] { failures += callInt(client, path, "execute_Command_01", status) != 0; },
  };
  Clock::duration* const times[] = {&minimalTime, &trivialTime, &commandTime};
  std::size_t round = 0;
  const double minimalCpu0 = processCpuUs(minimal.pid());
  for (auto _ : state) {
    for (std::size_t k = 0; k < 3; ++k) {
      const std::size_t which = (round + k) % 3;
      const auto t0 = Clock::now();
      calls[which]();
      *times[which] += Clock::now() - t0;
    }
    ++round;
  }
  // The minimal service does nothing else meanwhile.
  const double minimalCpu = processCpuUs(minimal.pid()) - minimalCpu0;
  // The server's CPU over one kind of call alone: the trivial member, then the status command.
  // Under callgrind each run is a profile of its own (dumped as "trivial", then "status").
  const auto serverRun = [&](const char* what, const std::function<void()>& call) {
    profilerControl(server.pid(), "-z");
    const double cpu0 = processCpuUs(server.pid());
    for (std::int64_t i = 0; i < state.iterations(); ++i) call();
    const double cpu = processCpuUs(server.pid()) - cpu0;
    profilerControl(server.pid(), (std::string("--dump=") + what).c_str());
    return cpu;
  };
  const double serverTrivialCpu = serverRun("trivial", calls[1]);
  const double serverCpu = serverRun("status", calls[2]);
  callInt(client, path, "CLOSE_CONNECTION");
  client.callOk(automation::kBusName, path.c_str(), "org.varnik.Object", "Release");
  ::kill(server.pid(), SIGTERM);
  server.waitFor(std::chrono::seconds(60));

  // The same command through the device component alone (the simulator serves one TCP client
  // at a time: the object's connection is closed by now).
  varnik::bench::LocalDevice local(port);
  if (local.open() != 0) {
    state.SkipWithError("the device component could not open the simulator");
    return;
  }
  Clock::duration customTime{};
  std::u16string output;
  const double thread0 = threadCpuUs();
  for (std::int64_t i = 0; i < state.iterations(); ++i) {
    const auto t0 = Clock::now();
    failures += !local.device.customCommand(kStatusCommand, u"", output);
    customTime += Clock::now() - t0;
  }
  const double customCpu = threadCpuUs() - thread0;
  local.close();

  const double n = static_cast<double>(state.iterations());
  const double minimalUs = us(minimalTime) / n, trivialUs = us(trivialTime) / n, commandUs = us(commandTime) / n;
  const double customUs = us(customTime) / n, customCpuUs = customCpu / n, serverCpuUs = serverCpu / n;
  state.counters["minimal_call_us"] = minimalUs;
  state.counters["trivial_member_us"] = trivialUs;
  state.counters["execute_command_us"] = commandUs;
  state.counters["custom_command_us"] = customUs;
  state.counters["custom_command_cpu_us"] = customCpuUs;
  state.counters["server_cpu_per_status_us"] = serverCpuUs;
  state.counters["server_cpu_per_trivial_us"] = serverTrivialCpu / n;
  state.counters["minimal_cpu_per_call_us"] = minimalCpu / n;
  state.counters["failures"] = static_cast<double>(failures);
  const double trivialRatio = trivialUs / minimalUs;
  const double commandRatio = (commandUs - customUs) / minimalUs;
  const double cpuRatio = serverCpuUs / customUs;
  state.counters["ratio_trivial_to_minimal"] = trivialRatio;
  state.counters["ratio_command_added_to_minimal"] = commandRatio;
  state.counters["ratio_server_cpu_to_custom_command"] = cpuRatio;
  std::printf("trivial member / minimal call:                          %.2f (goal <= 1.15)\n", trivialRatio);
  std::printf("(execute_Command_01 via bus - customCommand) / minimal:  %.2f (goal <= 1.5)\n", commandRatio);
  std::printf("server CPU per status command / customCommand:          %.2f (goal <= 1.6)\n", cpuRatio);
  std::printf("server CPU per status command / customCommand's CPU:    %.2f\n", serverCpuUs / customCpuUs);
}
BENCHMARK(BM_ServerBesideMinimalService)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
