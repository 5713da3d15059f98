// Start-up from the first scene to the level scene's home screen, and an autoplay run of
// three levels, headless over this build's packaged content.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "game/flow/game_run.h"

namespace {

std::string FreshDataDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lanebeat-bench-XXXXXX").string();
  return ::mkdtemp(pattern.data());
}

GameOptions Headless(const std::string& data) {
  GameOptions o;
  o.headless = true;
  o.dataDir = data;
  o.contentDir = std::string(LB_CONTENT_DIR);
  return o;
}

double PeakMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// A first start: no stored settings, so the song order, stores and catalogue are all made.
void BM_StartupToHome(benchmark::State& state) {
  lb::Log::SetStderr(false);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string data = FreshDataDir();
    GameOptions o = Headless(data);
    o.stopAtHome = true;
    state.ResumeTiming();
    RunGame(o);
    state.PauseTiming();
    std::filesystem::remove_all(data);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartupToHome)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_AutoplayThreeLevels(benchmark::State& state) {
  lb::Log::SetStderr(false);
  for (auto _ : state) {
    const std::string data = FreshDataDir();
    GameOptions o = Headless(data);
    o.autoplay = true;
    o.plays = 3;
    RunGame(o);
    std::filesystem::remove_all(data);
  }
  // The process's peak resident size so far (this benchmark runs first, see main order).
  state.counters["peak_MB"] = PeakMb();
}
BENCHMARK(BM_AutoplayThreeLevels)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
