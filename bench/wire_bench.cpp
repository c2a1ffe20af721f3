// The cost of one device exchange on the wire, in one process:
//  (a) PingPong_*: the machine's limit, a plain ping-pong of the same request and answer
//      bytes between two threads over a loopback TCP socket pair or a pseudo-terminal;
//  (s) Simulator_*: a plain client that writes the request bytes to the in-process device
//      simulator and reads its answer (what the simulator itself costs);
//  (b) Engine_*: the device component's full exchange against the same simulator;
//  (c) Engine_LargeAnswer_*: the exchange with a 60 KiB Type2 answer, with the system calls
//      the engine's thread makes per arriving chunk.
// At the end the ratios (b)/(a) and (b)/(s) are printed per transport.
//
// System calls are counted by wrapping poll, read and recv in this program (the static
// libraries call the wrappers, which forward to the C library); only the benchmark's own
// thread counts.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/errors/err_container.hpp"
#include "common/utility/fd_misc.hpp"
#include "device/core/fiscal_device.hpp"
#include "simulator/simulator.hpp"

// ---------------------------------------------------------------------------------------
// System call counting

namespace {

struct SysCounts {
  std::uint64_t calls = 0;      // poll, read and recv
  std::uint64_t dataReads = 0;  // read and recv calls that brought bytes: arriving chunks
};
thread_local bool tCounting = false;
thread_local SysCounts tCounts;

template <class F>
F realFunction(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void countCall(long result, bool dataRead) {
  if (!tCounting) return;
  ++tCounts.calls;
  if (dataRead && result > 0) ++tCounts.dataReads;
}

}  // namespace

extern "C" {
int poll(struct pollfd* fds, nfds_t n, int timeout) {
  static const auto real = realFunction<int (*)(struct pollfd*, nfds_t, int)>("poll");
  const int r = real(fds, n, timeout);
  countCall(r, false);
  return r;
}
ssize_t read(int fd, void* buf, size_t n) {
  static const auto real = realFunction<ssize_t (*)(int, void*, size_t)>("read");
  const ssize_t r = real(fd, buf, n);
  countCall(r, true);
  return r;
}
ssize_t recv(int fd, void* buf, size_t n, int flags) {
  static const auto real = realFunction<ssize_t (*)(int, void*, size_t, int)>("recv");
  const ssize_t r = real(fd, buf, n, flags);
  countCall(r, true);
  return r;
}
}

namespace {

using varnik::device::TCommunicationType;
using varnik::device::TFiscalDevice;
using varnik::device::TPacketFormat;
namespace sim = varnik::sim;
namespace codec = varnik::sim::codec;

constexpr std::uint16_t kCommand = 0x31;
const std::string kRequestData = "1\t2\t";
const std::string kAnswerData = "0\tOK";
constexpr int kComPort = 48;

std::string requestBytes(std::uint8_t seq) {
  return codec::build_request(sim::Format::Type2, seq, kCommand, kRequestData);
}
std::string answerBytes(std::uint8_t seq, const std::string& data = kAnswerData) {
  return codec::build_answer(sim::Format::Type2, seq, kCommand, data, std::string(8, '\x80'));
}

bool writeAll(int fd, const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

bool readExactly(int fd, char* buf, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, buf + got, n - got);
    if (r <= 0) return false;
    got += std::size_t(r);
  }
  return true;
}

void makeRaw(int fd) {
  termios t{};
  ::tcgetattr(fd, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(fd, TCSANOW, &t);
}

// A connected pair of file descriptors: the client side for the benchmark's thread, the
// peer side for an echo thread.
struct Pair {
  int client = -1, peer = -1;
  ~Pair() {
    if (client >= 0) ::close(client);
    if (peer >= 0) ::close(peer);
  }
};

bool tcpPair(Pair& p) {
  const int l = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(l, 1) != 0 ||
      ::getsockname(l, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return false;
  p.client = ::socket(AF_INET, SOCK_STREAM, 0);
  if (::connect(p.client, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
  p.peer = ::accept(l, nullptr, nullptr);
  ::close(l);
  const int one = 1;
  ::setsockopt(p.client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::setsockopt(p.peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return p.peer >= 0;
}

bool ptyPair(Pair& p) {
  p.peer = ::posix_openpt(O_RDWR | O_NOCTTY);
  char name[128];
  if (p.peer < 0 || ::grantpt(p.peer) != 0 || ::unlockpt(p.peer) != 0 || ::ptsname_r(p.peer, name, sizeof name) != 0)
    return false;
  p.client = ::open(name, O_RDWR | O_NOCTTY);
  if (p.client < 0) return false;
  makeRaw(p.client);
  return true;
}

void reportSysCalls(benchmark::State& state, const SysCounts& c) {
  const double n = double(state.iterations());
  state.counters["syscalls/exchange"] = double(c.calls) / n;
  state.counters["chunks/exchange"] = double(c.dataReads) / n;
  if (c.dataReads > 0) state.counters["syscalls/chunk"] = double(c.calls) / double(c.dataReads);
}

// (a) The same bytes back and forth between two threads; the peer answers every request.
void pingPong(benchmark::State& state, bool pty) {
  Pair p;
  if (!(pty ? ptyPair(p) : tcpPair(p))) {
    state.SkipWithError("no connection");
    return;
  }
  const std::string request = requestBytes(0x20);
  const std::string answer = answerBytes(0x20);
  std::atomic<bool> stop{false};
  std::thread peer([&] {
    std::string buf(request.size(), '\0');
    while (!stop && readExactly(p.peer, buf.data(), buf.size()))
      if (!writeAll(p.peer, answer)) break;
  });
  std::string in(answer.size(), '\0');
  tCounts = {};
  tCounting = true;
  for (auto _ : state) {
    if (!writeAll(p.client, request) || !readExactly(p.client, in.data(), in.size())) {
      state.SkipWithError("ping-pong broke");
      break;
    }
  }
  tCounting = false;
  reportSysCalls(state, tCounts);
  stop = true;
  writeAll(p.client, request);  // wakes the peer so that it sees stop
  ::shutdown(p.client, SHUT_RDWR);
  peer.join();
}

void PingPong_Tcp(benchmark::State& state) { pingPong(state, false); }
void PingPong_Pty(benchmark::State& state) { pingPong(state, true); }

// A simulator answering every command with the same data.
std::unique_ptr<sim::Simulator> makeSimulator(const std::string& answerData) {
  auto s = std::make_unique<sim::Simulator>(sim::Format::Type2);
  s->set_handler([answerData](std::uint16_t, const std::string&) -> sim::Reply { return answerData; });
  return s;
}

// Keeps the simulator's records from growing without bound during a long run.
void trimRecords(benchmark::State& state, sim::Simulator& s, std::uint64_t& n) {
  if ((++n & 0xFFF) != 0) return;
  state.PauseTiming();
  s.clear_records();
  state.ResumeTiming();
}

// (s) A plain client against the simulator: the request bytes out (a new SEQ each time, so
// that every request is executed), the answer bytes in.
void simulatorClient(benchmark::State& state, bool pty) {
  auto s = makeSimulator(kAnswerData);
  Pair p;
  if (pty) {
    p.client = ::open(s->open_pty().c_str(), O_RDWR | O_NOCTTY);
    makeRaw(p.client);
  } else {
    const std::uint16_t port = s->listen_tcp();
    p.client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(p.client, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const int one = 1;
    ::setsockopt(p.client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  std::string requests[256], answers[256];
  for (int seq = 0x20; seq <= 0xFF; ++seq) {
    requests[seq] = requestBytes(std::uint8_t(seq));
    answers[seq] = answerBytes(std::uint8_t(seq));
  }
  std::string in(answers[0x20].size(), '\0');
  int seq = 0x20;
  std::uint64_t n = 0;
  tCounts = {};
  tCounting = true;
  for (auto _ : state) {
    if (!writeAll(p.client, requests[seq]) || !readExactly(p.client, in.data(), in.size()) || in != answers[seq]) {
      state.SkipWithError("simulator exchange broke");
      break;
    }
    seq = seq == 0xFF ? 0x20 : seq + 1;
    trimRecords(state, *s, n);
  }
  tCounting = false;
  reportSysCalls(state, tCounts);
}

void Simulator_Tcp(benchmark::State& state) { simulatorClient(state, false); }
void Simulator_Pty(benchmark::State& state) { simulatorClient(state, true); }

// (b), (c) The device component's exchange against the simulator.
void engineExchange(benchmark::State& state, bool pty, const std::string& answerData) {
  auto s = makeSimulator(answerData);
  varnik::common::TErrContainer errors;
  varnik::common::TFDMisc misc;
  auto dev = std::make_unique<TFiscalDevice>();
  dev->set_errContainer(&errors);
  dev->set_Misc(&misc);
  dev->lowLevel().set_ProtocolType(TPacketFormat::protocol_Type2);
  std::int32_t opened = 0;
  if (pty) {
    ::setenv(("VARNIK_COM" + std::to_string(kComPort)).c_str(), s->open_pty().c_str(), 1);
    dev->set_CommunicationType(TCommunicationType::ct_RS232);
    dev->RS232().set_port(kComPort);
    opened = dev->RS232().openConnection();
  } else {
    dev->set_CommunicationType(TCommunicationType::ct_TCPIP);
    dev->TCPIP().set_port(s->listen_tcp());
    opened = dev->TCPIP().openConnection();
  }
  if (opened != 0) {
    state.SkipWithError("cannot open the connector");
    return;
  }
  std::uint64_t n = 0;
  tCounts = {};
  tCounting = true;
  for (auto _ : state) {
    if (!dev->exchange_Type2(kCommand, kRequestData) || dev->ansiTextOutput().size() != answerData.size()) {
      state.SkipWithError("engine exchange failed");
      break;
    }
    trimRecords(state, *s, n);
  }
  tCounting = false;
  reportSysCalls(state, tCounts);
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(answerData.size()));
  dev.reset();
}

void Engine_Tcp(benchmark::State& state) { engineExchange(state, false, kAnswerData); }
void Engine_Pty(benchmark::State& state) { engineExchange(state, true, kAnswerData); }

std::string largeAnswer() {
  std::string s(60 * 1024, '\0');
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = char(0x20 + i % 90);
  return s;
}
void Engine_LargeAnswer_Tcp(benchmark::State& state) { engineExchange(state, false, largeAnswer()); }
void Engine_LargeAnswer_Pty(benchmark::State& state) { engineExchange(state, true, largeAnswer()); }

double minimum(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

BENCHMARK(PingPong_Tcp)->UseRealTime()->ComputeStatistics("min", minimum);
BENCHMARK(Simulator_Tcp)->UseRealTime()->ComputeStatistics("min", minimum);
BENCHMARK(Engine_Tcp)->UseRealTime()->ComputeStatistics("min", minimum);
BENCHMARK(PingPong_Pty)->UseRealTime()->ComputeStatistics("min", minimum);
BENCHMARK(Simulator_Pty)->UseRealTime()->ComputeStatistics("min", minimum);
BENCHMARK(Engine_Pty)->UseRealTime()->ComputeStatistics("min", minimum);
BENCHMARK(Engine_LargeAnswer_Tcp)->UseRealTime()->ComputeStatistics("min", minimum);
BENCHMARK(Engine_LargeAnswer_Pty)->UseRealTime()->ComputeStatistics("min", minimum);

// Keeps the least real time per iteration of every benchmark over its repetitions (the
// run least disturbed by the rest of the machine) for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "min") continue;
      const std::string name = r.run_name.str();
      const double t = r.GetAdjustedRealTime();
      auto it = times.find(name);
      if (it == times.end() || t < it->second) times[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

void printRatio(const RatioReporter& r, const char* engine, const char* base, const char* what) {
  const auto e = r.times.find(std::string(engine) + "/real_time");
  const auto b = r.times.find(std::string(base) + "/real_time");
  if (e == r.times.end() || b == r.times.end() || b->second <= 0) return;
  std::printf("%-46s %6.2f  (%.1f us / %.1f us)\n", what, e->second / b->second, e->second / 1000, b->second / 1000);
}

}  // namespace

int main(int argc, char** argv) {
  // Repeated and interleaved by default, so that the ratios compare runs of the same
  // moments; flags given on the command line come later and win.
  std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_repetitions=5"),
                          const_cast<char*>("--benchmark_enable_random_interleaving=true")};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nratios of the fastest repetitions:\n");
  printRatio(reporter, "Engine_Tcp", "PingPong_Tcp", "engine / plain ping-pong, TCP (goal <= 1.25):");
  printRatio(reporter, "Engine_Pty", "PingPong_Pty", "engine / plain ping-pong, pty (goal <= 1.25):");
  printRatio(reporter, "Simulator_Tcp", "PingPong_Tcp", "simulator client / plain ping-pong, TCP:");
  printRatio(reporter, "Simulator_Pty", "PingPong_Pty", "simulator client / plain ping-pong, pty:");
  printRatio(reporter, "Engine_Tcp", "Simulator_Tcp", "engine / simulator client, TCP:");
  printRatio(reporter, "Engine_Pty", "Simulator_Pty", "engine / simulator client, pty:");
  return 0;
}
