// One offscreen frame with 500 world quads, 200 UI images and 50 texts: the time the game
// pays per frame for drawing, on the CPU path and through OpenGL ES (llvmpipe without a GPU).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

using namespace lb;

namespace {
void BuildScene(int quads, int images, int texts) {
  GameObject* camGo = GameObject::Create("Camera");
  camGo->AddComponent<Camera>();
  camGo->transform()->SetPosition({0, 9, -14});
  camGo->transform()->SetEulerAngles({28, 0, 0});
  for (int i = 0; i < quads; ++i) {
    GameObject* q = CreatePrimitive(PrimitiveType::Quad, nullptr, Color::Hex(0x3040A0 + static_cast<uint32_t>(i * 37 % 200)));
    q->transform()->SetPosition({-6.f + static_cast<float>(i % 5) * 3.f, 0, static_cast<float>(i / 5) * 1.2f});
    q->transform()->SetEulerAngles({90, 0, 0});
    q->transform()->SetLocalScale({2.6f, 1.0f, 1});
  }
  GameObject* cg = GameObject::CreateUI("Canvas");
  cg->AddComponent<Canvas>();
  cg->AddComponent<CanvasScaler>();
  for (int i = 0; i < images; ++i) {
    GameObject* go = GameObject::CreateUI("img", cg->transform());
    go->rectTransform()->SetAnchoredPosition({-450.f + static_cast<float>(i % 10) * 100.f, -900.f + static_cast<float>(i / 10) * 90.f});
    go->rectTransform()->SetSizeDelta({90, 80});
    go->AddComponent<Image>()->color = Color{1, 1, 1, 0.5f};
  }
  for (int i = 0; i < texts; ++i) {
    GameObject* go = GameObject::CreateUI("text", cg->transform());
    go->rectTransform()->SetAnchoredPosition({-300.f + static_cast<float>(i % 2) * 600.f, -900.f + static_cast<float>(i / 2) * 72.f});
    go->rectTransform()->SetSizeDelta({560, 70});
    auto* t = go->AddComponent<Text>();
    t->fontSize = 40;
    t->text = "Score " + std::to_string(i * 1234) + " 点击 แตะ";
  }
}

// Opens a w x h offscreen frame on `backend`; false (with the benchmark skipped) when that
// backend cannot be had here.
bool OpenBackend(benchmark::State& state, const char* backend, int w, int h) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("LANEBEAT_RENDERER", backend, 1);
  render::UseOffscreen(w, h);
  unsetenv("LANEBEAT_RENDERER");
  if (std::string(render::BackendName()) == backend) return true;
  state.SkipWithError("backend not available");
  render::Close();
  return false;
}

// Reading one pixel back waits for the GPU to finish, so GL's time is the frame's, not just
// its submission; wall time, since the GPU's threads do the work.
void TimeFrames(benchmark::State& state, Engine& engine) {
  engine.RunFrames(2);  // text and textures are made once, then cached
  for (auto _ : state) {
    engine.RunFrame();
    benchmark::DoNotOptimize(render::ReadPixel(0, 0));
  }
  state.counters["world_triangles"] = render::LastWorldTriangleCount();
  state.counters["draw_calls"] = render::LastFrameStats().drawCalls;
  render::Close();
}

// The busy scene drawn by each backend at the phone's two common sizes.
void BM_OffscreenFrame(benchmark::State& state) {
  const char* backend = state.range(0) ? "gl" : "cpu";
  int w = static_cast<int>(state.range(1)), h = w * 16 / 9;
  Engine engine(EngineConfig{.simulated = true});
  if (!OpenBackend(state, backend, w, h)) return;
  BuildScene(500, 200, 50);
  state.SetLabel(std::string(backend) + " " + std::to_string(w) + "x" + std::to_string(h));
  TimeFrames(state, engine);
}
BENCHMARK(BM_OffscreenFrame)->ArgNames({"gl", "width"})->ArgsProduct({{0, 1}, {540, 1080}})->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The same scene with no picture: what headless simulation pays for visibility and layout.
void BM_HeadlessFrame(benchmark::State& state) {
  Engine engine(EngineConfig{.simulated = true});
  BuildScene(500, 200, 50);
  engine.RunFrames(2);
  for (auto _ : state) engine.RunFrame();
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Each part of the busy scene alone at 1080 x 1920 (world quads, UI images, texts; none).
void BM_Part(benchmark::State& state) {
  const char* backend = state.range(3) ? "gl" : "cpu";
  Engine engine(EngineConfig{.simulated = true});
  if (!OpenBackend(state, backend, 1080, 1920)) return;
  BuildScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  state.SetLabel(backend);
  TimeFrames(state, engine);
}
BENCHMARK(BM_Part)->ArgNames({"quads", "images", "texts", "gl"})
    ->ArgsProduct({{500}, {0}, {0}, {0, 1}})->ArgsProduct({{0}, {200}, {0}, {0, 1}})->ArgsProduct({{0}, {0}, {50}, {0, 1}})->ArgsProduct({{0}, {0}, {0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
