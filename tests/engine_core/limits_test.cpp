// Work the frame loop leaves for later (caps on one frame's work) is said in the log, and
// statics that point into an engine's world read as none once that engine is gone.
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/static_reset.h"
#include "engine/core/time.h"

#include <gtest/gtest.h>

using namespace lb;

namespace {

// Each link, as it goes, destroys a new link: a chain longer than one frame's rounds.
struct Chain : Component {
  static inline int left = 0;
  static inline int destroyed = 0;
  void OnDestroy() override {
    ++destroyed;
    if (left-- > 0) Destroy(GameObject::Create("link")->AddComponent<Chain>()->gameObject());
  }
};

struct Capped {
  const char* name;
  const char* line;
  std::function<void(Engine&)> overload;
  std::function<bool()> caughtUp;  // true once later frames have done the rest
};

TEST(FrameLimitsTest, WorkLeftForTheNextFrameIsLoggedAndDoneThere) {
  const std::vector<Capped> cases{
      {"destroy chain", "deferred destroys of one frame stopped early",
       [](Engine&) {
         Chain::left = 20;
         Chain::destroyed = 0;
         Destroy(GameObject::Create("link")->AddComponent<Chain>()->gameObject());
       },
       [] { return Chain::destroyed == 21; }},
      {"posted work that posts again", "main-thread work of one frame stopped early",
       [](Engine&) {
         static int reposts;
         reposts = 100;
         static std::function<void()> again = [] {
           if (--reposts > 0) MainThread::Post(again);
         };
         MainThread::Post(again);
       },
       [] { return true; }},
      {"a frame of 0.4 s of game time (20 fixed steps due)", "fixed steps of one frame stopped early",
       [](Engine& e) {
         Time::SetTimeScale(20);
         e.RunFrame();
         Time::SetTimeScale(1);
       },
       [] { return Time::timeAsDouble() - Time::fixedTime() < Time::fixedDeltaTime(); }},
  };
  for (const Capped& c : cases) {
    Engine engine(EngineConfig{.simulated = true, .frameDt = 0.02});
    LogCapture log;
    c.overload(engine);
    engine.RunFrame();
    EXPECT_TRUE(log.Contains(c.line)) << c.name;
    engine.RunFrames(3);
    EXPECT_TRUE(c.caughtUp()) << c.name;
  }
}

struct Probe : Component {};

TEST(StaticResetTest, AnInstancePointerReadsNoneOnceItsEngineIsGone) {
  static InstancePtr<Probe> instance;
  static int resets = 0;
  static const bool registered = (ResetAtShutdown([] { ++resets; }), true);
  (void)registered;
  const int before = resets;
  {
    Engine engine(EngineConfig{.simulated = true});
    instance = GameObject::Create("probe")->AddComponent<Probe>();
    EXPECT_NE(instance, nullptr);
  }
  EXPECT_EQ(instance, nullptr);
  EXPECT_EQ(resets, before + 1);
  Engine next(EngineConfig{.simulated = true});
  EXPECT_EQ(instance.get(), nullptr);
}

}  // namespace
