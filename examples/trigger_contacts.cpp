// Trigger contacts: a moving sphere with a kinematic body hears OnTriggerEnter/Exit from
// box volumes after each physics step, even when one step carries it right through a tile.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"

namespace {

std::vector<std::string> heard;

struct Ear : lb::Component {
  void OnTriggerEnter(lb::Collider* other) override { heard.push_back(gameObject()->name() + " touches " + other->gameObject()->name()); }
  void OnTriggerExit(lb::Collider* other) override { heard.push_back(gameObject()->name() + " leaves " + other->gameObject()->name()); }
};

lb::GameObject* Tile(const char* name, float z) {
  lb::GameObject* go = lb::GameObject::Create(name);
  go->transform()->SetPosition({0, 0, z});
  auto* box = go->AddComponent<lb::BoxCollider>();
  box->SetSize({2, 0.2f, 0.1f});  // thin: a fast ball would jump it between two steps
  box->SetIsTrigger(true);
  return go;
}

}  // namespace

int main() {
  // 0.02 s frames: one fixed physics step per frame.
  lb::Engine engine(lb::EngineConfig{.simulated = true, .frameDt = 0.02});
  Tile("near tile", 2.5f);
  Tile("far tile", 6.5f);

  lb::GameObject* ball = lb::GameObject::Create("ball");
  auto* sphere = ball->AddComponent<lb::SphereCollider>();
  sphere->SetRadius(0.3f);
  sphere->SetIsTrigger(true);
  ball->AddComponent<lb::Rigidbody>();  // the body marks the object that receives contacts
  ball->AddComponent<Ear>();

  // Two units a step: the ball is never inside a tile at a step, it passes each one between
  // two steps, and the swept volume still hears it.
  for (int step = 0; step < 7; ++step) {
    ball->transform()->SetPosition({0, 0, 2.f * static_cast<float>(step)});
    engine.RunFrame();
  }
  for (const std::string& line : heard) std::printf("%s\n", line.c_str());
  const std::vector<std::string> expected{"ball touches near tile", "ball leaves near tile", "ball touches far tile",
                                          "ball leaves far tile"};
  return heard == expected ? 0 : 1;
}
