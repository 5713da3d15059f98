// The level's cost: whole headless runs of a dense three-minute beat map, and single
// frames at its densest moment.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/gameplay/dense_map.h"
#include "engine/core/game_object.h"
#include "engine/render/renderer.h"
#include "game/scenes/level_sim.h"

namespace {

// Frames simulated per wall second over a whole level (60 fps: 500x real time is 30,000).
void BM_SimulateDenseThreeMinutes(benchmark::State& state) {
  LevelSimOptions o;
  o.beatMapJson = bench_maps::ThreeMinuteMap();
  o.bot = LevelBot::Perfect;
  long long frames = 0;
  double levelSeconds = 0;
  for (auto _ : state) {
    LevelSimResult r = RunLevelSimulation(o);
    frames += r.frames;
    levelSeconds += r.frames / 60.0;
    if (r.misses != 0) state.SkipWithError("the perfect bot missed");
  }
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["x_real_time"] = benchmark::Counter(levelSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulateDenseThreeMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Microseconds per frame during the densest stretch (a 100 ms gap: 10 tiles a second,
// the track at 120 units/s), measured frame by frame after the level has filled up.
void BM_DensestFrame(benchmark::State& state) {
  LevelSimOptions o;
  o.beatMapJson = bench_maps::DenseMap(900, 100.f);
  o.bot = LevelBot::Perfect;
  double total = 0;
  long long counted = 0;
  std::chrono::steady_clock::time_point last;
  size_t maxActive = 0, maxRenderers = 0, maxObjects = 0;
  o.afterFrame = [&](long long frame) {
    const auto now = std::chrono::steady_clock::now();
    if (frame % 60 == 0) {
      size_t active = 0, renderers = 0;
      for (auto* go : lb::AllGameObjects()) active += go->activeInHierarchy() ? 1 : 0;
      for (auto* r : lb::Renderer::All()) renderers += r->isActiveAndEnabled() ? 1 : 0;
      maxActive = std::max(maxActive, active);
      maxRenderers = std::max(maxRenderers, renderers);
      maxObjects = std::max(maxObjects, lb::AllGameObjects().size());
    }
    if (frame > 900 && frame < 5000) {
      total += std::chrono::duration<double, std::micro>(now - last).count();
      ++counted;
    }
    last = now;
  };
  for (auto _ : state) RunLevelSimulation(o);
  state.counters["us_per_frame"] = counted ? total / static_cast<double>(counted) : 0;
  state.counters["objects"] = static_cast<double>(maxObjects);
  state.counters["active_objects"] = static_cast<double>(maxActive);
  state.counters["drawn_renderers"] = static_cast<double>(maxRenderers);
}
BENCHMARK(BM_DensestFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
