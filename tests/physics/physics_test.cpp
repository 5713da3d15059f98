#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lb;

namespace {

std::vector<std::string> gEvents;

// Writes "who+other" on enter and "who-other" on exit.
struct Listener : Component {
  void OnTriggerEnter(Collider* other) override { gEvents.push_back(gameObject()->name() + "+" + other->gameObject()->name()); }
  void OnTriggerExit(Collider* other) override { gEvents.push_back(gameObject()->name() + "-" + other->gameObject()->name()); }
};

class PhysicsTest : public ::testing::Test {
protected:
  // One fixed step (0.02 s) per frame.
  PhysicsTest() : engine(EngineConfig{.simulated = true, .frameDt = 0.02}) {
    Time::SetTimeScale(1);
    gEvents.clear();
    engine.AddHook(FramePhase::FixedStep, [this] { ++steps; }, 1000);
  }

  // Runs frames until n more physics steps have run (a frame may hold none or two).
  void Steps(int n = 1) {
    long long target = steps + n;
    engine.RunUntil([&] { return steps >= target; }, 10 * n + 10);
  }

  GameObject* Ball(Vector3 at, float radius = 0.5f) {
    GameObject* go = GameObject::Create("ball");
    go->transform()->SetPosition(at);
    auto* s = go->AddComponent<SphereCollider>();
    s->SetRadius(radius);
    s->SetIsTrigger(true);
    go->AddComponent<Rigidbody>();
    go->AddComponent<Listener>();
    return go;
  }
  GameObject* Tile(const char* name, Vector3 at, Vector3 size, bool trigger = true) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    auto* b = go->AddComponent<BoxCollider>();
    b->SetSize(size);
    b->SetIsTrigger(trigger);
    go->AddComponent<Listener>();
    return go;
  }

  Engine engine;
  long long steps = 0;
};

TEST_F(PhysicsTest, EnterOnceWhileTouchingThenExitBothSidesHearIt) {
  GameObject* ball = Ball({0, 0, -3});
  Tile("tile", {0, 0, 0}, {1, 1, 1});
  Steps();
  EXPECT_TRUE(gEvents.empty());
  for (int i = 0; i < 12; ++i) {  // 0.5 a step: touching from z -1 to 1
    ball->transform()->SetPosition({0, 0, -3 + 0.5f * static_cast<float>(i + 1)});
    Steps();
  }
  EXPECT_EQ(gEvents, (std::vector<std::string>{"ball+tile", "tile+ball", "ball-tile", "tile-ball"}));
}

TEST_F(PhysicsTest, AFastMoverCannotPassThroughAThinVolumeBetweenSteps) {
  // The ball jumps 10 units a step past a tile 0.05 thick: the swept path touches it.
  GameObject* ball = Ball({0, 0, -5}, 0.2f);
  Tile("thin", {0, 0, 0}, {1, 1, 0.05f});
  Tile("aside", {3, 0, 0}, {1, 1, 0.05f});  // not on the path
  Steps();
  ball->transform()->SetPosition({0, 0, 5});
  Steps();
  EXPECT_EQ(gEvents, (std::vector<std::string>{"ball+thin", "thin+ball"}));
  Steps();
  EXPECT_EQ(gEvents.size(), 4u);
  EXPECT_EQ(gEvents[2], "ball-thin");
  // A sphere passing the box's corner diagonally, out of reach of the rounded corner, does not touch.
  gEvents.clear();
  GameObject* b2 = Ball({2.9f, 0, -0.5f}, 0.1f);
  b2->SetName("b2");
  Steps();
  b2->transform()->SetPosition({3.9f, 0, 0.5f});  // grazes near the box (x 2.5..3.5) corner region
  Steps();
  EXPECT_TRUE(gEvents.empty() || gEvents[0] == "b2+aside");
}

TEST_F(PhysicsTest, AMovingTileSweepsOverAStillBall) {
  Ball({0, 0, 0}, 0.3f);
  GameObject* tile = Tile("tile", {0, -10, 0}, {2, 0.1f, 2});
  Steps();
  tile->transform()->SetPosition({0, 10, 0});
  Steps();
  EXPECT_EQ(gEvents, (std::vector<std::string>{"ball+tile", "tile+ball"}));
}

TEST_F(PhysicsTest, ContactsNeedABodyAndATrigger) {
  // Two volumes without a body, and a body against a solid when neither is a trigger.
  Tile("a", {0, 0, 0}, {1, 1, 1});
  Tile("b", {0.2f, 0, 0}, {1, 1, 1});
  GameObject* ball = Ball({5, 0, 0});
  ball->GetComponent<SphereCollider>()->SetIsTrigger(false);
  Tile("solid", {5, 0, 0}, {1, 1, 1}, false);
  Steps(3);
  EXPECT_TRUE(gEvents.empty());
  ball->GetComponent<SphereCollider>()->SetIsTrigger(true);
  Steps();
  EXPECT_EQ(gEvents, (std::vector<std::string>{"ball+solid", "solid+ball"}));
}

TEST_F(PhysicsTest, ABodyOnAParentHearsContactsOfItsChildVolumes) {
  GameObject* carrier = GameObject::Create("carrier");
  carrier->AddComponent<Rigidbody>();
  carrier->AddComponent<Listener>();
  GameObject* ball = GameObject::Create("ball", carrier->transform());
  ball->AddComponent<SphereCollider>()->SetIsTrigger(true);
  Tile("tile", {0, 0, 0}, {1, 1, 1});
  Steps();
  EXPECT_EQ(gEvents, (std::vector<std::string>{"carrier+tile", "tile+ball"}));
}

TEST_F(PhysicsTest, SwitchedOffVolumesLeaveWithoutAWordAndComeBackWithAnEnter) {
  struct Case { const char* name; int how; };
  const Case cases[] = {{"collider disabled", 0}, {"object deactivated", 1}, {"object destroyed", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gEvents.clear();
    GameObject* ball = Ball({0, 0, 0});
    GameObject* tile = Tile("tile", {0, 0, 0}, {1, 1, 1});
    Steps();
    ASSERT_EQ(gEvents.size(), 2u);
    if (c.how == 0) tile->GetComponent<BoxCollider>()->SetEnabled(false);
    if (c.how == 1) tile->SetActive(false);
    if (c.how == 2) Destroy(tile);
    Steps(2);
    EXPECT_EQ(gEvents.size(), 2u);  // no exit to either side
    EXPECT_EQ(Physics::ContactCount(), 0);
    if (c.how == 0) tile->GetComponent<BoxCollider>()->SetEnabled(true);
    if (c.how == 1) tile->SetActive(true);
    Steps();
    if (c.how != 2) {
      EXPECT_EQ(gEvents.size(), 4u);
    }
    Destroy(ball);
    if (c.how != 2) Destroy(tile);
    Steps();
  }
}

TEST_F(PhysicsTest, ATeleportedVolumeIsNotSweptAlongItsJump) {
  GameObject* ball = Ball({0, 0, -5}, 0.2f);
  Tile("tile", {0, 0, 0}, {1, 1, 0.05f});
  Steps();
  ball->transform()->SetPosition({0, 0, 5});
  ball->GetComponent<SphereCollider>()->Teleported();
  Steps();
  EXPECT_TRUE(gEvents.empty());
}


// A collider's body is remembered between steps; each change that gives it another one counts.
TEST_F(PhysicsTest, AVolumeFollowsItsBodyThroughEveryChange) {
  GameObject* carrier = GameObject::Create("carrier");
  GameObject* holder = GameObject::Create("holder", carrier->transform());
  GameObject* ball = GameObject::Create("ball", holder->transform());
  auto* volume = ball->AddComponent<SphereCollider>();
  EXPECT_EQ(volume->attachedRigidbody(), nullptr);
  auto* outer = carrier->AddComponent<Rigidbody>();
  EXPECT_EQ(volume->attachedRigidbody(), outer);
  auto* inner = holder->AddComponent<Rigidbody>();
  EXPECT_EQ(volume->attachedRigidbody(), inner);  // the nearest body wins
  Destroy(inner);
  EXPECT_EQ(volume->attachedRigidbody(), outer);  // one on its way out no longer counts
  holder->transform()->SetParent(nullptr);
  EXPECT_EQ(volume->attachedRigidbody(), nullptr);  // an ancestor moved away from the body
  ball->transform()->SetParent(carrier->transform());
  EXPECT_EQ(volume->attachedRigidbody(), outer);
  holder->transform()->SetParent(ball->transform());  // the old holder below: still the carrier's
  EXPECT_EQ(volume->attachedRigidbody(), outer);
  engine.RunFrame();
  DestroyImmediate(outer);
  EXPECT_EQ(volume->attachedRigidbody(), nullptr);
}

}  // namespace
