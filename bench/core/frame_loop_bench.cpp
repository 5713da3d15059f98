// The frame loop's cost per object: 1,000 objects, each with an Update and a running tween.
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween.h"

#include <benchmark/benchmark.h>

namespace {

struct Spinner : lb::Component {
  float phase = 0;
  void Update() override { phase += 0.01f; }
};

void Populate(int n, bool tweens) {
  lb::Tweens::Reserve(n);
  for (int i = 0; i < n; ++i) {
    lb::GameObject* go = lb::GameObject::Create("obj");
    go->AddComponent<Spinner>();
    if (tweens) lb::DOLocalMoveX(go->transform(), 5.f, 1.f).SetLoops(-1, lb::LoopType::Yoyo).SetEase(lb::Ease::InOutQuad);
  }
}

void PerObject(benchmark::State& state, bool tweens) {
  lb::Log::SetStderr(false);
  const int n = static_cast<int>(state.range(0));
  lb::Engine engine(lb::EngineConfig{.simulated = true, .frameDt = 1.0 / 60.0});
  Populate(n, tweens);
  engine.RunFrames(10);  // past the first Start calls and pool growth
  for (auto _ : state) engine.RunFrame();
  // Seconds per object per frame (printed with an SI prefix: 150n is 150 ns).
  state.counters["per_object"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  lb::Tweens::KillAll();
}

void BM_FrameWithUpdateAndTween(benchmark::State& state) { PerObject(state, true); }
void BM_FrameWithUpdateOnly(benchmark::State& state) { PerObject(state, false); }

// The tween step alone, outside the frame loop.
void BM_TweenStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  lb::Engine engine(lb::EngineConfig{.simulated = true});
  Populate(n, true);
  engine.RunFrames(2);
  for (auto _ : state) lb::Tweens::Update(1.f / 60.f, 1.f / 60.f);
  state.SetItemsProcessed(state.iterations() * n);
  lb::Tweens::KillAll();
}

// A contact pass with one ball among many tiles, as in a level.
void BM_PhysicsStepBallAmongTiles(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  lb::Engine engine(lb::EngineConfig{.simulated = true});
  lb::GameObject* ball = lb::GameObject::Create("ball");
  ball->AddComponent<lb::SphereCollider>()->SetIsTrigger(true);
  ball->AddComponent<lb::Rigidbody>();
  for (int i = 0; i < n; ++i) {
    lb::GameObject* tile = lb::GameObject::Create("tile");
    tile->transform()->SetPosition({static_cast<float>(i % 4), 0, static_cast<float>(i)});
    tile->AddComponent<lb::BoxCollider>()->SetIsTrigger(true);
  }
  float z = 0;
  for (auto _ : state) {
    z += 0.1f;
    ball->transform()->SetPosition({0, 0.6f, z});
    lb::Physics::Step();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_FrameWithUpdateAndTween)->Arg(1000);
BENCHMARK(BM_FrameWithUpdateOnly)->Arg(1000);
BENCHMARK(BM_TweenStep)->Arg(1000);
BENCHMARK(BM_PhysicsStepBallAmongTiles)->Arg(200);
