// One line of the older drivers' capped connector log, as debug mode writes it: a file kept at
// the connector's limit of 2000 lines of about 100 bytes, so that every other line takes the
// file over the limit and drops its two oldest lines. A line within the limit is appended;
// the one over it replaces the file whole (a temporary file, fsync and rename), so that a kill
// never leaves half a file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "legacy/drivers/helpers.hpp"
#include "platform/text.hpp"

namespace {

void BM_CappedLogLine(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "varnik-log-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::u16string folder = varnik::platform::fromUtf8(pattern + "/");
  const std::u16string line = u"[31.12.2026 12:00:00]: " + std::u16string(76, u'x');
  for (int i = 0; i < 2000; ++i) varnik::legacy::writeCappedLog(2000, folder, u"connectorLog.txt", line);
  for (auto _ : state)
    benchmark::DoNotOptimize(varnik::legacy::writeCappedLog(2000, folder, u"connectorLog.txt", line));
  std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_CappedLogLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
