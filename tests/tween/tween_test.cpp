/*
 * Checks single tweens: the easing curves first, then tweens driven frame by frame through the
 * simulated engine. A test makes a tween with a shortcut or Tweens::To, chains its options before
 * the first frame, runs frames and compares the target with the value expected at that time.
 * Linear easing is used where a midway value is checked, so that the value is simply start plus
 * distance times elapsed over duration. Other tests cover how tweens end: by finishing, by Kill,
 * by the loss of their target or with the engine itself. Handles outlive their tweens and are
 * checked after the end too.
 */
#include "tween_fixture.h"

#include "engine/core/log.h"
#include "engine/core/rect_transform.h"

#include <string>
#include <vector>

using namespace lb;

namespace {

struct EaseCase {
  Ease ease;
  float mid;  // value at t = 0.5
};

TEST(EaseTest, CurvesStartAtZeroEndAtOneAndBendAsNamed) {
  // Each Out value is one minus its In value, as in 0.5^4 = 0.0625 and 0.9375, and the InOut
  // curves cross 0.5 by symmetry. The Back curves leave the range on purpose: only the input is
  // clamped, so 1.0877 and -0.0877 are legal results.
  const EaseCase cases[] = {
      {Ease::Linear, 0.5f},     {Ease::InQuad, 0.25f},      {Ease::OutQuad, 0.75f},    {Ease::InOutQuad, 0.5f},
      {Ease::InCubic, 0.125f},  {Ease::OutCubic, 0.875f},   {Ease::InOutCubic, 0.5f},  {Ease::InOutSine, 0.5f},
      {Ease::InSine, 0.29289f}, {Ease::OutSine, 0.70711f},  {Ease::InQuart, 0.0625f},  {Ease::OutQuart, 0.9375f},
      {Ease::OutBack, 1.0877f}, {Ease::InBack, -0.0877f},   {Ease::InOutBack, 0.5f},   {Ease::InOutQuart, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_FLOAT_EQ(Evaluate(c.ease, 0.f), 0.f);
    EXPECT_FLOAT_EQ(Evaluate(c.ease, 1.f), 1.f);
    EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.mid, 1e-3f);
    EXPECT_FLOAT_EQ(Evaluate(c.ease, -1.f), 0.f);  // clamped
    EXPECT_FLOAT_EQ(Evaluate(c.ease, 2.f), 1.f);
  }
}

TEST_F(TweenFixture, MoveRunsInTheFrameLoopAndCompletesOnce) {
  Transform* t = Make();
  int completes = 0, kills = 0, updates = 0;
  Tween tw = DOLocalMove(t, {10, 0, -4}, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completes; }).OnKill([&] {
    ++kills;
  }).OnUpdate([&] { ++updates; });
  EXPECT_TRUE(tw.IsActive());
  engine.RunFrames(5);
  ExpectVec(t->localPosition(), {5, 0, -2});
  EXPECT_NEAR(tw.Elapsed(), 0.5f, 1e-4f);
  engine.RunFrames(5);
  ExpectVec(t->localPosition(), {10, 0, -4});
  EXPECT_EQ(completes, 1);
  // Finishing by itself also counts as a kill, so OnKill runs once after a normal end too.
  // OnUpdate runs on the last frame as well, which makes 10 and not 9.
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(updates, 10);
  EXPECT_FALSE(tw.IsActive());
  engine.RunFrames(3);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenFixture, OneAxisMovesLeaveTheOtherAxesToOthers) {
  Transform* t = Make();
  t->SetLocalPosition({1, 2, 3});
  // Both run in the same frames on one position. If either wrote the whole vector from its own
  // start, it would undo the other's axis; y stays 2 because neither touches it.
  DOLocalMoveZ(t, 0.f, 0.5f).SetEase(Ease::Linear);
  DOLocalMoveX(t, 5.f, 0.5f).SetEase(Ease::Linear);
  engine.RunFrames(5);
  ExpectVec(t->localPosition(), {5, 2, 0});
}

TEST_F(TweenFixture, WorldMoveScaleRotateAndRectTargets) {
  Transform* parent = Make("parent");
  parent->SetLocalPosition({100, 0, 0});
  Transform* t = GameObject::Create("child", parent)->transform();
  DOMove(t, {0, 0, 0}, 0.2f);
  DOScale(t, 2.f, 0.2f);
  DOLocalRotate(t, {0, 90, 0}, 0.2f);
  auto* rt = GameObject::CreateUI("ui")->rectTransform();
  DOAnchorPosY(rt, -514.f, 0.2f);
  DOSizeDelta(rt, {500, 40}, 0.2f);
  engine.RunFrames(2);
  ExpectVec(t->position(), {0, 0, 0});
  // The parent sits at x = 100, so reaching world 0 means local -100. The scale and the rotation
  // are checked in local space.
  ExpectVec(t->localPosition(), {-100, 0, 0});
  ExpectVec(t->localScale(), {2, 2, 2});
  // The angles come back out of a rotation, so they get a wider tolerance than the plain vectors.
  ExpectVec(t->localEulerAngles(), {0, 90, 0}, 1e-2f);
  EXPECT_NEAR(rt->anchoredPosition().y, -514.f, 1e-3f);
  EXPECT_NEAR(rt->sizeDelta().x, 500.f, 1e-3f);
}

TEST_F(TweenFixture, LocalAxisAddTurnsAFullCircle) {
  Transform* t = Make();
  float maxAngle = 0;
  // A turn of 360 degrees ends in the same orientation it began in, so blending between the two
  // end rotations would not move at all. LocalAxisAdd has to turn by the angle itself.
  DOLocalRotate(t, {360, 0, 0}, 1.f, RotateMode::LocalAxisAdd).SetEase(Ease::Linear).OnUpdate([&] {
    Quaternion q = t->localRotation();
    // w is the cosine of half the angle, so it is near 0 at 180 degrees, which frame 5 reaches.
    // maxAngle therefore holds either 0 or 180, not a measured angle.
    maxAngle = std::max(maxAngle, std::abs(q.w) < 0.01f ? 180.f : 0.f);
  });
  engine.RunFrames(10);
  // Halfway the ball stands upside down, and it ends where it began.
  EXPECT_EQ(maxAngle, 180.f);
  Quaternion q = t->localRotation();
  // After a full turn w may be -1, which is the same rotation as 1, hence the absolute value.
  EXPECT_NEAR(std::abs(q.w), 1.f, 1e-4f);
}

struct LoopCase {
  const char* name;
  int loops;
  LoopType type;
  int frames;       // 0.1 s each; the tween lasts 0.4 s a loop, 0 → 8
  float value;
  bool active;
};

// Six frames are 0.6 s, or 0.2 s into the second loop. There Restart gives 4 on the way up, Yoyo 4
// on the way down, and Incremental 8 + 4 = 12. Forty-two frames are ten and a half loops, so the
// endless case also reads 4.
TEST_F(TweenFixture, LoopsRestartYoyoIncrementalAndForever) {
  const LoopCase cases[] = {
      {"restart mid second loop", 3, LoopType::Restart, 6, 4.f, true},
      {"restart done", 3, LoopType::Restart, 12, 8.f, false},
      {"yoyo on the way back", 2, LoopType::Yoyo, 6, 4.f, true},
      {"yoyo ends at start", 2, LoopType::Yoyo, 8, 0.f, false},
      {"incremental keeps climbing", 2, LoopType::Incremental, 6, 12.f, true},
      {"forever still going", -1, LoopType::Restart, 42, 4.f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Transform* t = Make();
    int steps = 0;
    Tween tw = DOLocalMoveX(t, 8.f, 0.4f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnStepComplete([&] {
      ++steps;
    });
    engine.RunFrames(c.frames);
    EXPECT_NEAR(t->localPosition().x, c.value, 1e-3f);
    EXPECT_EQ(tw.IsActive(), c.active);
    // Integer division counts the finished loops: 6 / 4 = 1 and 42 / 4 = 10. The last loop counts
    // too, so 12 frames give 3.
    EXPECT_EQ(steps, c.frames / 4);
    // The callback holds a reference to steps, which dies at the end of this pass. A tween still
    // running would write to it during the next case.
    tw.Kill();
  }
}

TEST_F(TweenFixture, DelayWaitsAndTakesTheStartValueWhenItEnds) {
  Transform* t = Make();
  bool started = false;
  DOLocalMoveY(t, 10.f, 0.5f).SetEase(Ease::Linear).SetDelay(0.3f).OnStart([&] { started = true; });
  engine.RunFrames(2);
  EXPECT_FALSE(started);
  t->SetLocalPosition({0, 5, 0});  // moved by someone else during the delay
  engine.RunFrames(1);
  EXPECT_TRUE(started);
  // The delay ends exactly on this frame, so no time of the move itself has passed. Start is 5,
  // the value found now, and not the 0 that was there when the tween was made.
  EXPECT_NEAR(t->localPosition().y, 5.f, 1e-4f);
  engine.RunFrames(5);
  EXPECT_NEAR(t->localPosition().y, 10.f, 1e-4f);
}

TEST_F(TweenFixture, TimeScaleZeroStopsScaledTweensButNotUnscaledOnes) {
  Transform* a = Make("a");
  Transform* b = Make("b");
  DOLocalMoveX(a, 1.f, 1.f).SetEase(Ease::Linear);
  // The true makes this one run on unscaled time, so it goes on through the pause.
  DOLocalMoveX(b, 1.f, 1.f).SetEase(Ease::Linear).SetUpdate(true);
  engine.RunFrames(2);
  Time::SetTimeScale(0);
  engine.RunFrames(5);
  // a keeps the 0.2 from before the pause, while b has run all seven frames. Later a resumes from
  // there: 0.2 + 0.3 = 0.5.
  EXPECT_NEAR(a->localPosition().x, 0.2f, 1e-4f);
  EXPECT_NEAR(b->localPosition().x, 0.7f, 1e-4f);
  Time::SetTimeScale(1);
  engine.RunFrames(3);
  EXPECT_NEAR(a->localPosition().x, 0.5f, 1e-4f);
}

TEST_F(TweenFixture, KillWithOrWithoutCompletingAndPausePlay) {
  Transform* t = Make();
  std::vector<std::string> seen;
  Tween plain = DOLocalMoveX(t, 1.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { seen.push_back("c1"); }).OnKill([&] {
    seen.push_back("k1");
  });
  engine.RunFrames(3);
  plain.Kill();
  EXPECT_NEAR(t->localPosition().x, 0.3f, 1e-4f);
  // If this reached the tween, it would jump x to 1 and add c1 to the list below.
  plain.Kill(true);  // a dead handle does nothing
  Tween completing = DOLocalMoveY(t, 2.f, 1.f).OnComplete([&] { seen.push_back("c2"); }).OnKill([&] {
    seen.push_back("k2");
  });
  engine.RunFrames(1);
  // With true the tween jumps to its end value and reports completion before the kill, whatever
  // its ease had reached.
  completing.Kill(true);
  EXPECT_NEAR(t->localPosition().y, 2.f, 1e-4f);
  EXPECT_EQ(seen, (std::vector<std::string>{"k1", "c2", "k2"}));

  Tween paused = DOLocalMoveZ(t, 1.f, 1.f).SetEase(Ease::Linear);
  engine.RunFrames(2);
  paused.Pause();
  EXPECT_FALSE(paused.IsPlaying());
  engine.RunFrames(4);
  EXPECT_NEAR(t->localPosition().z, 0.2f, 1e-4f);
  paused.Play();
  engine.RunFrames(2);
  EXPECT_NEAR(t->localPosition().z, 0.4f, 1e-4f);
  // The start value is written at once; no frame runs before the next check.
  paused.Restart();  // back to its start value, playing again from there
  EXPECT_NEAR(t->localPosition().z, 0.f, 1e-4f);
  engine.RunFrames(1);
  EXPECT_NEAR(t->localPosition().z, 0.1f, 1e-4f);
}

TEST_F(TweenFixture, KillByTargetStopsEveryAnimationOnThatObjectOnly) {
  GameObject* ball = GameObject::Create("ball");
  GameObject* other = GameObject::Create("other");
  float alpha = 1.f;
  DOLocalMoveX(ball->transform(), 5.f, 1.f);
  DOScale(ball->transform(), 2.f, 1.f);
  DOFade(ball, [&] { return alpha; }, [&](float a) { alpha = a; }, 0.f, 1.f);
  DOLocalMoveX(other->transform(), 5.f, 1.f);
  engine.RunFrames(1);
  EXPECT_TRUE(Tweens::IsTweening(ball));
  // Three because killing by object takes in the tweens on its transform as well as the fade tied
  // to the object itself.
  EXPECT_EQ(Tweens::Kill(ball), 3);
  EXPECT_FALSE(Tweens::IsTweening(ball));
  float x = ball->transform()->localPosition().x;
  engine.RunFrames(3);
  EXPECT_EQ(ball->transform()->localPosition().x, x);
  EXPECT_GT(other->transform()->localPosition().x, 0.f);
  // By the transform alone: only the transform's own animations.
  DOLocalMoveX(ball->transform(), 5.f, 1.f);
  DOFade(ball, [&] { return alpha; }, [&](float a) { alpha = a; }, 0.f, 1.f);
  EXPECT_EQ(Tweens::Kill(ball->transform(), true), 1);
  EXPECT_NEAR(ball->transform()->localPosition().x, 5.f, 1e-4f);
  // Left over are the second fade on the ball and the move of the other object.
  EXPECT_EQ(Tweens::ActiveCount(), 2);
}

TEST_F(TweenFixture, DestroyedTargetEndsItsTweensWithoutCompleting) {
  GameObject* go = GameObject::Create("tile");
  bool completed = false, killed = false;
  float alpha = 1.f;
  // Losing the target is reported as a kill only. Code that must react to any end has to use
  // OnKill, since OnComplete stays silent here.
  DOLocalMoveZ(go->transform(), -3.f, 1.f).OnComplete([&] { completed = true; }).OnKill([&] { killed = true; });
  DOFade(go, [&] { return alpha; }, [&](float a) { alpha = a; }, 0.f, 1.f).Pause();  // paused ones end too
  engine.RunFrames(2);
  Destroy(go);
  engine.RunFrames(2);
  EXPECT_FALSE(completed);
  EXPECT_TRUE(killed);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// Starts one tween from inside Update, on frame 3. The frame check keeps it from starting another
// once the first has ended and the handle is inactive again.
struct Spawner : Component {
  Tween made;
  void Update() override {
    if (!made.IsActive() && Time::frameCount() == 3) made = DOLocalMoveX(transform(), 1.f, 0.5f).SetEase(Ease::Linear);
  }
};

TEST_F(TweenFixture, ATweenStartedInUpdateTakesItsFullDuration) {
  GameObject* go = GameObject::Create("s");
  go->AddComponent<Spawner>();
  // Stops right after the frame that made the tween. Tweens step after Update, so without an
  // exemption x would already be 0.2 here and the move would end a frame early.
  engine.RunUntil([] { return Time::frameCount() == 3; }, 10);
  EXPECT_EQ(go->transform()->localPosition().x, 0.f);  // the frame it was made in does not count
  engine.RunFrames(4);
  EXPECT_NEAR(go->transform()->localPosition().x, 0.8f, 1e-4f);
  engine.RunFrames(1);
  EXPECT_NEAR(go->transform()->localPosition().x, 1.f, 1e-4f);
}

// Records x at both points of the frame. The -1 start differs from any value of the 0 to 1 move,
// so a hook that did not run would show.
struct Watcher : Component {
  float seenInUpdate = -1, seenInLate = -1;
  void Update() override { seenInUpdate = transform()->localPosition().x; }
  void LateUpdate() override { seenInLate = transform()->localPosition().x; }
};

TEST_F(TweenFixture, TweensStepBetweenUpdateAndLateUpdate) {
  GameObject* go = GameObject::Create("w");
  auto* w = go->AddComponent<Watcher>();
  DOLocalMoveX(go->transform(), 1.f, 1.f).SetEase(Ease::Linear);
  engine.RunFrames(3);
  EXPECT_NEAR(w->seenInUpdate, 0.2f, 1e-4f);  // Update still sees the last frame's step
  EXPECT_NEAR(w->seenInLate, 0.3f, 1e-4f);
}

TEST_F(TweenFixture, ValueTweensOfEveryKindAndSpeedBasedRelative) {
  int count = 0;
  Color c = Color::White();
  Vector2 v2{};
  // The type of the target value picks the kind of tween. An int goes through whole numbers: 0.3
  // of the way to 10 is 3.
  Tweens::To([&] { return count; }, [&](int v) { count = v; }, 10, 1.f).SetEase(Ease::Linear);
  Tweens::To([&] { return c; }, [&](Color v) { c = v; }, Color{0, 0, 0, 0}, 1.f).SetEase(Ease::Linear);
  Tweens::To([&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2{4, -4}, 1.f).SetEase(Ease::Linear);
  Transform* t = Make();
  t->SetLocalPosition({0, 1, 0});
  // 6 units up at 3 units a second: two seconds.
  Tween speed = DOLocalMoveY(t, 6.f, 3.f).SetRelative().SetSpeedBased().SetEase(Ease::Linear);
  engine.RunFrames(3);
  EXPECT_EQ(count, 3);
  EXPECT_NEAR(c.a, 0.7f, 1e-4f);
  EXPECT_NEAR(v2.y, -1.2f, 1e-4f);
  EXPECT_NEAR(speed.Duration(), 2.f, 1e-4f);
  engine.RunFrames(17);
  EXPECT_NEAR(t->localPosition().y, 7.f, 1e-4f);
  EXPECT_EQ(count, 10);
}

TEST_F(TweenFixture, StaleHandlesDoNotReachTheTweenThatReusedTheirSlot) {
  Transform* t = Make();
  Tween old = DOLocalMoveX(t, 1.f, 0.1f);
  engine.RunFrames(2);
  ASSERT_FALSE(old.IsActive());
  // The finished tween's slot is free for this one. Calls through the old handle must notice that
  // its own tween is gone, or they would kill or pause this one.
  Tween fresh = DOLocalMoveY(t, 1.f, 1.f);
  old.Kill();
  old.Pause();
  EXPECT_TRUE(fresh.IsActive());
  EXPECT_TRUE(fresh.IsPlaying());
}

TEST_F(TweenFixture, CallbacksMayStartAndKillTweensWhileTheyRun) {
  Transform* t = Make();
  Tween chained;
  Tween victim = DOLocalMoveZ(t, 9.f, 5.f);
  // Runs while the tweens are being stepped. Killing another tween and adding hundreds must leave
  // that pass able to go on, even if the pool's storage has to grow under it.
  DOLocalMoveX(t, 1.f, 0.2f).OnComplete([&] {
    victim.Kill();
    chained = DOLocalMoveX(t, 0.f, 0.2f).SetEase(Ease::Linear);
    for (int i = 0; i < 300; ++i) DOScale(t, 1.f, 0.1f);  // grows the pool mid-update
  });
  engine.RunFrames(2);
  EXPECT_FALSE(victim.IsActive());
  EXPECT_TRUE(chained.IsActive());
  // The chained move was made on frame 2 and does not step in that frame, so frames 3 and 4 cover
  // its 0.2 s.
  engine.RunFrames(2);
  EXPECT_NEAR(t->localPosition().x, 0.f, 1e-4f);
}

TEST(TweenEngineTest, AnEngineThatEndsTakesItsTweensWithIt) {
  int writes = 0;
  {
    Engine first(EngineConfig{.simulated = true, .frameDt = 0.1});
    // The 10 s tween is still running when its engine ends. Adding 100 sets a kill callback apart
    // from the setter's single steps.
    Tweens::To([] { return 0.f; }, [&](float) { ++writes; }, 1.f, 10.f).OnKill([&] { writes += 100; });
    first.RunFrames(2);
  }
  // Read after the first engine is gone, so the last check sees only what the second engine adds.
  int before = writes;
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  Engine second(EngineConfig{.simulated = true, .frameDt = 0.1});
  second.RunFrames(2);
  EXPECT_EQ(writes, before);  // no setter, no kill callback into the old world
}

// Offers its colour through a getter and a setter and is no component. Group has a plain alpha and
// Sprite a plain colour, so the fades meet three different shapes of target.
struct Alpha {
  Color c = Color::White();
  Color color() const { return c; }
  void SetColor(Color v) { c = v; }
};

struct Group : Component {
  float alpha = 1.f;
};
struct Sprite : Component {
  Color color = Color::White();
};

TEST_F(TweenFixture, FadeAndColourReachAnythingWithAColour) {
  GameObject* go = GameObject::Create("ui");
  auto* group = go->AddComponent<Group>();
  auto* sprite = go->AddComponent<Sprite>();
  DOFade(group, 0.f, 0.2f).SetEase(Ease::Linear);
  DOColor(sprite, Color{0, 0, 1, 0.5f}, 0.2f).SetEase(Ease::Linear);
  engine.RunFrames(1);
  EXPECT_NEAR(group->alpha, 0.5f, 1e-4f);
  // Halfway from 1 to 0.5 is 0.75: the fade to blue takes alpha along with the other channels.
  EXPECT_NEAR(sprite->color.a, 0.75f, 1e-4f);
  EXPECT_EQ(Tweens::Kill(go), 2);  // both belong to the object
  Alpha img;
  // The target is a local with no game object whose end could stop the tween, so the frames below
  // let both tweens on it finish before it goes out of scope.
  DOFade(&img, 0.45f, 0.2f).SetLoops(2, LoopType::Yoyo).SetEase(Ease::Linear);
  engine.RunFrames(2);
  EXPECT_NEAR(img.c.a, 0.45f, 1e-4f);
  engine.RunFrames(2);
  EXPECT_NEAR(img.c.a, 1.f, 1e-4f);
  DOColor(&img, Color{1, 0, 0, 1}, 0.1f);
  engine.RunFrames(1);
  EXPECT_NEAR(img.c.g, 0.f, 1e-4f);
}

}  // namespace
