// Animators, named animations and the skeletal stand-in, driven by the simulated clock.
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/animation.h"
#include "engine/render/skeleton.h"
#include <gtest/gtest.h>

namespace lb {
namespace {

// Moves x from 0 to 100 evenly over the clip, so at any moment x reads as the percentage played.
// The empty path targets the animated object itself.
std::shared_ptr<AnimationClip> SlideClip(float length) {
  auto clip = AnimationClip::Create("Open", length);
  clip->Add("", AnimatedProperty::LocalPositionX, AnimationCurve::Linear(0, 0, length, 100));
  return clip;
}

TEST(AnimatorTest, SpeedParameterRunsAStateBackwardsAndPlayRestarts) {
  Engine engine(EngineConfig{.simulated = true, .frameDt = 0.1});
  GameObject* go = GameObject::Create("panel");
  auto* anim = go->AddComponent<Animator>();
  anim->AddState("Open", SlideClip(1.f));
  anim->SetFloat("speed", 1);
  anim->Play("Open", 0, 0);
  // Five frames of 0.1 s are half of the one-second clip, hence x at 50.
  engine.RunFrames(5);
  EXPECT_NEAR(go->transform()->localPosition().x, 50, 0.01f);
  EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Open"));
  engine.RunFrames(10);
  EXPECT_NEAR(go->transform()->localPosition().x, 100, 0.01f);  // held at the end
  // The pose stops at the end but the state's time runs on past 1, so normalizedTime alone does
  // not give the pose.
  EXPECT_GT(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.f);

  // Closing: speed -3 from the end runs the opening backwards in a third of the time.
  anim->SetFloat("speed", -3);
  // The last argument is the normalized start time. Starting at 1 matters because the state's time
  // had already run past the end.
  anim->Play("Open", 0, 1);
  // One frame moves the time by 0.1 x -3, from 1 to 0.7, so x is 70.
  engine.RunFrames(1);
  EXPECT_NEAR(go->transform()->localPosition().x, 70, 0.01f);
  engine.RunFrames(5);
  EXPECT_NEAR(go->transform()->localPosition().x, 0, 0.01f);
  // Running backwards, the time itself stops at 0, unlike forwards, where it passes 1.
  EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0, 1e-4f);

  anim->SetFloat("speed", 1);
  anim->Play("Open", 0, 0);
  engine.RunFrames(2);
  EXPECT_NEAR(go->transform()->localPosition().x, 20, 0.01f);
  anim->SetEnabled(false);  // a disabled animator holds its pose
  engine.RunFrames(3);
  EXPECT_NEAR(go->transform()->localPosition().x, 20, 0.01f);
}

TEST(AnimatorTest, TriggersMoveBetweenStates) {
  Engine engine(EngineConfig{.simulated = true, .frameDt = 0.1});
  GameObject* go = GameObject::Create("grade");
  auto* anim = go->AddComponent<Animator>();
  auto idle = AnimationClip::Create("Idle", 1);
  auto pop = AnimationClip::Create("Pop", 0.5f);
  pop->Add("", AnimatedProperty::LocalScale, AnimationCurve::Linear(0, 1, 0.5f, 2));
  anim->AddState("Idle", idle, 1, "", true);
  anim->AddState("Pop", pop);
  // The empty source state lets the trigger fire while Idle is current.
  anim->AddTransition("", "Pop", "hit");
  // No trigger here: the move happens by itself once Pop has played to normalized time 1, which is
  // 0.5 s.
  anim->AddTransition("Pop", "Idle", "", 1.f);
  engine.RunFrames(1);
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Idle"));
  anim->SetTrigger("hit");
  // Two frames are too short for Pop to finish; the five after them carry it past its end and back
  // to Idle.
  engine.RunFrames(2);
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Pop"));
  engine.RunFrames(5);
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Idle"));
}

TEST(AnimationTest, NamedClipPlaysForItsLengthAtItsSpeed) {
  Engine engine(EngineConfig{.simulated = true, .frameDt = 0.1});
  GameObject* go = GameObject::Create("countdown");
  auto* a = go->AddComponent<Animation>();
  // Keeps the clip from starting by itself, so the timing below counts from the explicit Play.
  a->playAutomatically = false;
  auto clip = SlideClip(3.f);
  clip->name = "Countdown";
  a->AddClip(clip, "Countdown");
  ASSERT_NE((*a)["Countdown"], nullptr);
  EXPECT_FLOAT_EQ((*a)["Countdown"]->length(), 3.f);
  // An unknown name gives null, so a caller must check before using the state.
  EXPECT_EQ((*a)["Missing"], nullptr);
  (*a)["Countdown"]->speed = 1;
  a->Play("Countdown");
  engine.RunFrames(10);
  EXPECT_TRUE(a->isPlaying());
  EXPECT_NEAR((*a)["Countdown"]->normalizedTime(), 1.f / 3.f, 1e-3f);
  (*a)["Countdown"]->speed = 0;  // the revive button freezes it
  // Speed 0 stops the time but not the playing: 5 s pass, longer than the whole clip, and it still
  // counts as playing.
  engine.RunFrames(50);
  EXPECT_TRUE(a->IsPlaying("Countdown"));
  (*a)["Countdown"]->speed = 2;
  // Two of the three seconds remain, which double speed covers in 10 frames; the eleventh leaves
  // room for rounding.
  engine.RunFrames(11);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_NEAR(go->transform()->localPosition().x, 100, 0.01f);
  EXPECT_FALSE(a->Play("Missing"));
}

TEST(SkeletonTest, KeepsNameTimeScaleSkinAndCompletion) {
  Engine engine(EngineConfig{.simulated = true, .frameDt = 0.1});
  GameObject* go = GameObject::Create("character");
  auto* sk = go->AddComponent<SkeletonAnimation>();
  sk->state.DefineAnimation("1/d", 0.6f);
  sk->state.SetAnimation("1/d", false);
  sk->state.timeScale = 1.2f;
  sk->state.SetSkin("2");
  auto tex = std::make_shared<Texture2D>(4, 4, Color::White());
  sk->skins["2"] = Sprite::Create(tex);
  // 0.4 s at 1.2x is 0.48 s, still short of the 0.6 s length.
  engine.RunFrames(4);
  EXPECT_EQ(sk->AnimationName(), "1/d");
  EXPECT_FALSE(sk->state.isComplete());
  engine.RunFrames(1);  // 0.5 s at 1.2x passes the 0.6 s animation
  EXPECT_TRUE(sk->state.isComplete());
  // The skin name set on the state picks the sprite from the skins map.
  EXPECT_EQ(sk->sprite, sk->skins["2"]);
  // Setting the name directly starts a looping animation from time 0, unlike the one-shot
  // SetAnimation above.
  sk->SetAnimationName("1/u");
  EXPECT_TRUE(sk->state.loop());
  EXPECT_FLOAT_EQ(sk->state.trackTime(), 0);
}

}  // namespace
}  // namespace lb
