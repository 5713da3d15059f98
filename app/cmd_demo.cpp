// "lanebeat demo": a headless scene in the simulated clock that shows the loop at work —
// a routine, a tween and a trigger contact, each printed as it happens.
#include "app/commands.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/tween/shortcuts.h"

#include <cstdio>
#include <string>

namespace {

// Runs a small scripted scene and prints what happens in it, each line stamped with simulated time
// and frame. DemoCommand registers BuildDemo as a scene and loads it, which creates a ball and a
// thin trigger box in its path. The ball's Start launches the Hop routine, whose tween carries the
// ball through the box, so the contact callbacks print while the routine is suspended. Hop ends by
// asking the application to quit, and that is what DemoCommand's loop waits for.
void Say(const std::string& what) {
  std::printf("[t=%5.2fs frame %3lld] %s\n", static_cast<double>(lb::Time::time()), lb::Time::frameCount(), what.c_str());
  std::fflush(stdout);
}

class DemoBall : public lb::Component {
public:
  void Start() override { StartCoroutine(Hop()); }

  void OnTriggerEnter(lb::Collider* other) override {
    Say(fmt::format("contact: ball entered \"{}\" at z = {:.2f}", other->gameObject()->name(),
                    transform()->localPosition().z));
  }
  void OnTriggerExit(lb::Collider* other) override {
    Say(fmt::format("contact: ball left \"{}\" at z = {:.2f}", other->gameObject()->name(),
                    transform()->localPosition().z));
  }

private:
  lb::Routine Hop() {
    Say("routine: started, waiting 0.5 s");
    co_await lb::WaitForSeconds{0.5f};
    Say("routine: done waiting; tween: rolling the ball from z = 0 to z = 6 in 1 s (ease in-out)");
    bool arrived = false;
    // The callback holds a reference to a local of this coroutine. That works because the routine
    // stays suspended in the WaitUntil below, with its frame alive, until the callback has set the
    // flag.
    lb::DOLocalMoveZ(transform(), 6.f, 1.f).SetEase(lb::Ease::InOutQuad).OnComplete([this, &arrived] {
      Say(fmt::format("tween: complete, ball at z = {:.2f}", transform()->localPosition().z));
      arrived = true;
    });
    co_await lb::WaitUntil{[&arrived] { return arrived; }};
    co_await lb::WaitForSeconds{0.25f};
    Say("routine: finished; quitting");
    lb::Application::Quit(0);
  }
};

void BuildDemo() {
  lb::GameObject* ball = lb::GameObject::Create("Ball");
  ball->AddComponent<lb::SphereCollider>()->SetRadius(0.5f);
  ball->GetComponent<lb::SphereCollider>()->SetIsTrigger(true);
  ball->AddComponent<lb::Rigidbody>();
  ball->AddComponent<DemoBall>();

  lb::GameObject* tile = lb::GameObject::Create("LightSlider");
  // Halfway along the ball's path from z = 0 to 6. The box is 0.1 deep, so it spans 2.95 to 3.05,
  // and with radius 0.5 the ball touches it while its centre is between about 2.45 and 3.55.
  tile->transform()->SetLocalPosition({0, 0, 3});
  auto* box = tile->AddComponent<lb::BoxCollider>();
  box->SetSize({1, 0.2f, 0.1f});  // thin: the swept test keeps the ball from skipping it
  box->SetIsTrigger(true);
}

int DemoCommand(int /*argc*/, char** /*argv*/) {
  lb::Log::SetStderr(false);
  std::printf("lanebeat demo: a headless scene on the simulated clock (60 frames a second)\n");
  lb::Engine engine(lb::EngineConfig{.simulated = true, .frameDt = 1.0 / 60.0});
  lb::SceneManager::Register("Demo", BuildDemo);
  lb::SceneManager::LoadSceneImmediate("Demo");
  // The cap is 600 frames, 10 s at 60 a second. The routine's waits and tween add up to 0.5 + 1 +
  // 0.25 = 1.75 s, so reaching the cap means that something stalled.
  bool quit = engine.RunUntil([] { return lb::Application::isQuitting(); }, 60 * 10);
  if (!quit) {
    std::printf("demo: did not finish within 10 simulated seconds\n");
    return 1;
  }
  std::printf("demo: ran %lld frames, exit %d\n", lb::Time::frameCount(), lb::Application::exitCode());
  return lb::Application::exitCode();
}

}  // namespace

LB_COMMAND("demo", DemoCommand);
