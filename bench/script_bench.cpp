// The cost of a script row against the device: a script of 10,000 device rows run by the
// script engine, beside the same 10,000 exchanges made directly, all against the in-process
// device simulator over a pseudo-terminal in one process:
//  (b) Exchange_Pty: the device component's plain exchange, as the wire benchmark makes it;
//  (c) CustomCommand_Pty: the same command through customCommand (code page, answer fields);
//  (s) Script_Pty: one script of 10,000 rows "49,1[tab]2[tab]", the same request each row.
// One iteration is 10,000 exchanges or rows. At the end the ratios (s)/(b) and (s)/(c) of
// the fastest repetitions are printed: what the engine adds per row.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/errors/err_container.hpp"
#include "common/utility/fd_misc.hpp"
#include "device/core/fiscal_device.hpp"
#include "device/script/script_engine.hpp"
#include "simulator/simulator.hpp"

namespace {

using varnik::device::TCommunicationType;
using varnik::device::TFiscalDevice;
using varnik::device::TPacketFormat;
using varnik::device::TScriptEngine;
namespace sim = varnik::sim;

constexpr int kRows = 10000;
constexpr std::uint16_t kCommand = 0x31;
const std::string kRequestData = "1\t2\t";
const std::u16string kRequestText = u"1\t2\t";
const std::string kAnswerData = "0\tOK";
constexpr int kComPort = 49;

// A device component on a pseudo-terminal to a simulator that answers every command alike,
// with the script engine linked to it.
class Bench {
 public:
  Bench() : sim_(sim::Format::Type2) {
    sim_.set_handler([](std::uint16_t, const std::string&) -> sim::Reply { return kAnswerData; });
    dev_.set_errContainer(&errors_);
    dev_.set_Misc(&misc_);
    dev_.lowLevel().set_ProtocolType(TPacketFormat::protocol_Type2);
    dev_.add_DefaultDelimiters();
    ::setenv(("VARNIK_COM" + std::to_string(kComPort)).c_str(), sim_.open_pty().c_str(), 1);
    dev_.set_CommunicationType(TCommunicationType::ct_RS232);
    dev_.RS232().set_port(kComPort);
    opened_ = dev_.RS232().openConnection() == 0;
    engine_.set_fiscalDevice(&dev_);
    engine_.set_misc(&misc_);
    engine_.set_eContainer(&errors_);
  }
  ~Bench() { dev_.RS232().closeConnection(); }

  bool opened() const { return opened_; }
  TFiscalDevice& dev() { return dev_; }
  TScriptEngine& engine() { return engine_; }
  // Keeps the simulator's records from growing across iterations.
  void clearRecords() { sim_.clear_records(); }

 private:
  sim::Simulator sim_;
  varnik::common::TErrContainer errors_;
  varnik::common::TFDMisc misc_;
  TFiscalDevice dev_;
  TScriptEngine engine_;
  bool opened_ = false;
};

template <class Batch>
void runBatches(benchmark::State& state, Bench& bench, Batch batch) {
  if (!bench.opened()) {
    state.SkipWithError("cannot open the connector");
    return;
  }
  for (auto _ : state) {
    if (!batch()) {
      state.SkipWithError("a command failed");
      break;
    }
    state.PauseTiming();
    bench.clearRecords();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * kRows);
}

void Exchange_Pty(benchmark::State& state) {
  Bench bench;
  runBatches(state, bench, [&] {
    for (int i = 0; i < kRows; ++i)
      if (!bench.dev().exchange_Type2(kCommand, kRequestData)) return false;
    return true;
  });
}

void CustomCommand_Pty(benchmark::State& state) {
  Bench bench;
  std::u16string output;
  runBatches(state, bench, [&] {
    for (int i = 0; i < kRows; ++i)
      if (!bench.dev().customCommand(kCommand, kRequestText, output)) return false;
    return true;
  });
}

void Script_Pty(benchmark::State& state) {
  Bench bench;
  std::u16string script;
  for (int i = 0; i < kRows; ++i) script += u"49,1[tab]2[tab]\n";
  int rows = 0;
  bench.engine().OnScriptRowExecute = [&](TScriptEngine*, std::int32_t, std::int32_t code, const std::u16string&,
                                          const std::u16string&) { rows += code == 0; };
  runBatches(state, bench, [&] {
    rows = 0;
    return bench.engine().execute_Scrypt(script) && rows == kRows;
  });
}

double minimum(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// Five repetitions each, so that the ratios compare the runs least disturbed by the rest of
// the machine.
BENCHMARK(Exchange_Pty)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ComputeStatistics("min", minimum);
BENCHMARK(CustomCommand_Pty)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ComputeStatistics("min", minimum);
BENCHMARK(Script_Pty)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", minimum);

// Keeps the least real time per iteration of every benchmark over its repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type == Run::RT_Aggregate) continue;
      const double seconds = r.real_accumulated_time / double(r.iterations);
      auto it = times.find(r.run_name.function_name);
      if (it == times.end() || seconds < it->second) times[r.run_name.function_name] = seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

void printRatio(const RatioReporter& r, const char* script, const char* base, const char* what) {
  const auto s = r.times.find(script), b = r.times.find(base);
  if (s == r.times.end() || b == r.times.end() || b->second <= 0) return;
  std::printf("%-52s %6.3f  (%.1f us / %.1f us per row)\n", what, s->second / b->second, s->second * 1e6 / kRows,
              b->second * 1e6 / kRows);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nratios of the fastest repetitions, %d rows a script:\n", kRows);
  printRatio(reporter, "Script_Pty", "Exchange_Pty", "script row / plain exchange, pty (goal < 1.10):");
  printRatio(reporter, "Script_Pty", "CustomCommand_Pty", "script row / customCommand, pty:");
  return 0;
}
