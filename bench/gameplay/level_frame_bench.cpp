// A drawn level frame mid-song, on the CPU path and through OpenGL ES, with the visuals
// behind the track (spectrum bars, the sun's stripes, the streaming lines, the die) shown
// or hidden: what those decorations cost a frame.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/gameplay/dense_map.h"
#include "engine/content/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/application.h"
#include "engine/core/transform.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/sliders.h"
#include "game/scenes/level_sim.h"

namespace {

// Keeps the ball over its next tile, so the run goes on as long as the benchmark wants.
void Steer(LevelHarness& level) {
  const Sliders& s = *level.sliders();
  Ball& ball = *level.ball();
  if (ball.jumpIdx < 0 || ball.jumpIdx >= static_cast<int>(s.CubePos.size())) return;
  lb::Vector3 p = ball.parentts->localPosition();
  p.x = s.CubePos[static_cast<size_t>(ball.jumpIdx)].x;
  ball.parentts->SetLocalPosition(p);
}

void BM_DrawnLevelFrame(benchmark::State& state) {
  const bool visuals = state.range(0) != 0;
  const char* backend = state.range(1) ? "gl" : "cpu";
  lb::Resources::SetContentDir(LB_CONTENT_DIR);
  lb::Screen::SetSize(1080, 1920);
  LevelSimOptions o;
  o.beatMapJson = bench_maps::DenseMap(400, 150.f);
  o.withArt = true;
  LevelHarness level(o);
  if (lb::GameObject* backdrop = lb::GameObject::Find("LevelVisuals")) backdrop->SetActive(visuals);
  setenv("LANEBEAT_RENDERER", backend, 1);
  const bool open = lb::render::UseOffscreen(1080, 1920);
  unsetenv("LANEBEAT_RENDERER");
  if (!open) {
    state.SkipWithError("cannot render offscreen");
    return;
  }
  lb::render::EnsureSystems();
  level.StartWithDrag();
  for (int i = 0; i < 300; ++i) {  // the track filled
    Steer(level);
    level.RunFrames(1);
  }
  for (auto _ : state) {
    Steer(level);
    level.RunFrames(1);
  }
  lb::render::Close();
}
BENCHMARK(BM_DrawnLevelFrame)->ArgNames({"visuals", "gl"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
