// Cost of one catalogue look-up, over every code of every family in every language, and
// over codes that no family covers.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/errors/error_catalogue.hpp"

namespace {

using varnik::common::errorFamilies;
using varnik::common::get_ErrorText;

std::vector<std::int32_t> allCodes() {
  std::vector<std::int32_t> codes;
  for (const auto& f : errorFamilies()) {
    for (const auto& row : f.rows()) codes.push_back(row.code);
  }
  return codes;
}

void BM_LookupEveryCodeAndLanguage(benchmark::State& state) {
  const auto codes = allCodes();
  std::u16string text;
  text.reserve(256);  // the caller's text is reused, as the error container does
  std::size_t lookups = 0;
  for (auto _ : state) {
    for (std::int32_t code : codes) {
      for (int lang = 0; lang < 5; ++lang) {
        get_ErrorText(code, lang, text);
        benchmark::DoNotOptimize(text.data());
      }
    }
    lookups += codes.size() * 5;
  }
  state.counters["codes"] = static_cast<double>(codes.size());
  state.counters["per_lookup"] =
      benchmark::Counter(static_cast<double>(lookups), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LookupEveryCodeAndLanguage);

void BM_LookupDefaultText(benchmark::State& state) {
  std::u16string text;
  text.reserve(64);
  const std::int32_t codes[] = {-26, -9999, -200001, 53, -109001};
  std::size_t lookups = 0;
  for (auto _ : state) {
    for (std::int32_t code : codes) {
      get_ErrorText(code, 1, text);
      benchmark::DoNotOptimize(text.data());
    }
    lookups += std::size(codes);
  }
  state.counters["per_lookup"] =
      benchmark::Counter(static_cast<double>(lookups), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LookupDefaultText);

}  // namespace

BENCHMARK_MAIN();
