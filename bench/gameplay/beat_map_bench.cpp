// Parsing cost of a long beat map (the level parses on the main thread while loading).
#include <benchmark/benchmark.h>

#include "bench/gameplay/dense_map.h"
#include "game/gameplay/beat_map.h"

// Measures two passes over generated maps: turning the text into entries, and working out the
// timing of entries already parsed. Both build their input before the loop, so generating it is
// not timed.
static void BM_ParseBeatMap(benchmark::State& state) {
  const std::string json = bench_maps::DenseMap(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto list = BeatMap::Parse(json);
    benchmark::DoNotOptimize(list.data());
  }
  // Totals over all iterations, from which the library works out bytes and entries per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(json.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ParseBeatMap)->Arg(20000)->Unit(benchmark::kMillisecond);

static void BM_TimingOfBeatMap(benchmark::State& state) {
  const auto list = BeatMap::Parse(bench_maps::DenseMap(20000));
  for (auto _ : state) benchmark::DoNotOptimize(BeatMap::TimingOf(list));
}
BENCHMARK(BM_TimingOfBeatMap)->Unit(benchmark::kMicrosecond);
