/*
 * Lays out tweens on a Sequence, runs a counted number of 0.1 s frames and compares the targets
 * with values worked out from the timeline. Appended parts run one after another, joined and
 * inserted ones overlap them, and the total length is checked before the frames run. Once a part
 * is in a sequence, the sequence steps it and decides when it ends, so the tests act on the
 * sequence's handle. Callbacks capture test locals by reference and record what ran and when.
 */
#include "tween_fixture.h"

#include <string>
#include <vector>

using namespace lb;

namespace {

TEST_F(TweenFixture, SequenceAppendJoinIntervalAndCallbacksKeepTheirTimes) {
  Transform* t = Make();
  std::vector<std::string> log;
  auto at = [&](const char* what) { log.push_back(std::string(what) + "@" + std::to_string(Time::frameCount())); };
  Sequence s = Tweens::NewSequence();
  s.Append(DOLocalMoveZ(t, 5.f, 0.3f).SetEase(Ease::Linear))
      .Join(DOScale(t, 2.f, 0.3f).SetEase(Ease::Linear))
      .AppendCallback([&] { at("cb"); })
      .AppendInterval(0.2f)
      .Append(DOLocalMoveZ(t, 0.f, 0.2f).SetEase(Ease::Linear))  // starts from where the first move ended
      .OnComplete([&] { at("done"); });
  // The joined scale shares the first 0.3 s and adds no length: 0.3 + 0.2 + 0.2 = 0.7 s.
  EXPECT_NEAR(s.Duration(), 0.7f, 1e-5f);
  engine.RunFrames(3);
  ExpectVec(t->localPosition(), {0, 0, 5});
  ExpectVec(t->localScale(), {2, 2, 2});
  // At 0.6 s the last move is 0.1 s into its 0.2 s, halfway from 5 back to 0.
  engine.RunFrames(3);
  EXPECT_NEAR(t->localPosition().z, 2.5f, 1e-4f);
  engine.RunFrames(1);
  EXPECT_NEAR(t->localPosition().z, 0.f, 1e-4f);
  // The exact list proves that each callback ran once, on the frame where its point in the
  // timeline was reached: 0.3 s is frame 3 and 0.7 s is frame 7.
  EXPECT_EQ(log, (std::vector<std::string>{"cb@3", "done@7"}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenFixture, SequenceInsertAtTimeAndPrependInterval) {
  Transform* t = Make();
  float alpha = 0;
  Sequence s = Tweens::NewSequence();
  // Both fades are made while alpha is 0, yet the second has to fall from 1. It can do so only if
  // a part reads its start value when its turn comes, not when it is made.
  s.Append(DOLocalMoveY(t, -514.f, 1.f).SetEase(Ease::Linear))
      .Insert(0.2f, Tweens::To([&] { return alpha; }, [&](float a) { alpha = a; }, 1.f, 0.4f).SetEase(Ease::Linear))
      .Insert(0.6f, Tweens::To([&] { return alpha; }, [&](float a) { alpha = a; }, 0.f, 0.4f).SetEase(Ease::Linear))
      .PrependInterval(0.5f);
  // The prepended interval pushes back what is already there, inserted parts included: the fades
  // begin at 0.7 s and 1.1 s of the whole.
  EXPECT_NEAR(s.Duration(), 1.5f, 1e-5f);
  engine.RunFrames(5);
  EXPECT_EQ(t->localPosition().y, 0.f);
  engine.RunFrames(3);  // 0.3 s into the timeline: the fade-in is halfway up
  // The fade-in began at 0.2 s, so (0.3 - 0.2) / 0.4 = 0.25, and the move stands at 0.3 * -514 =
  // -154.2.
  EXPECT_NEAR(alpha, 0.25f, 1e-4f);
  EXPECT_NEAR(t->localPosition().y, -154.2f, 1e-2f);
  engine.RunFrames(5);  // 0.8 s: the fade-out has taken over from the top
  EXPECT_NEAR(alpha, 0.5f, 1e-4f);
  engine.RunFrames(2);
  EXPECT_EQ(alpha, 0.f);
  EXPECT_NEAR(t->localPosition().y, -514.f, 1e-3f);
}

TEST_F(TweenFixture, SequenceLoopsRewindItsPartsAndRunCallbacksEveryLoop) {
  Transform* t = Make();
  int starts = 0, ends = 0;
  Sequence s = Tweens::NewSequence();
  s.AppendCallback([&] { ++starts; })
      .Append(DOLocalMoveX(t, 4.f, 0.4f).SetEase(Ease::Linear))
      .Append(DOLocalMoveY(t, 2.f, 0.2f).SetEase(Ease::Linear))
      .AppendCallback([&] { ++ends; })
      .SetLoops(3, LoopType::Restart);
  // One loop lasts 0.6 s. After 0.5 s the x move is done and the y move is halfway, at 1.
  engine.RunFrames(5);
  ExpectVec(t->localPosition(), {4, 1, 0});
  engine.RunFrames(2);  // the second loop starts again from the start values
  ExpectVec(t->localPosition(), {1, 0, 0});
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(ends, 1);
  // Frame 18 is the end of the third loop. The start callback must not run a fourth time there.
  engine.RunFrames(11);
  EXPECT_EQ(starts, 3);
  EXPECT_EQ(ends, 3);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenFixture, YoyoSequencePlaysBackwardsToItsStart) {
  Transform* t = Make();
  Sequence s = Tweens::NewSequence();
  s.Append(DOAnchorPosX(GameObject::CreateUI("arrow")->rectTransform(), 0.f, 0.1f))  // unrelated part
      .Append(DOLocalMoveX(t, 2.f, 0.4f).SetEase(Ease::Linear))
      .SetLoops(2, LoopType::Yoyo);
  engine.RunFrames(5);
  EXPECT_NEAR(t->localPosition().x, 2.f, 1e-4f);
  // A leg takes 0.1 + 0.4 = 0.5 s. Frame 7 is 0.2 s into the way back, so x has dropped from 2 to
  // 1. The parts also play in reverse order, so x is back at 0 by frame 9 and the last frame
  // belongs to the arrow.
  engine.RunFrames(2);
  EXPECT_NEAR(t->localPosition().x, 1.f, 1e-4f);
  engine.RunFrames(3);
  EXPECT_NEAR(t->localPosition().x, 0.f, 1e-4f);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenFixture, InfiniteSequenceRunsUntilKilledAndCompleteOfAFiniteOneJumpsToTheEnd) {
  Transform* t = Make();
  int loops = 0;
  Sequence forever = Tweens::NewSequence();
  forever.Append(DOLocalMoveY(t, 1.f, 0.2f)).SetLoops(-1).OnStepComplete([&] { ++loops; });
  engine.RunFrames(20);
  // 20 frames are 2 s, which is ten loops of 0.2 s.
  EXPECT_EQ(loops, 10);
  EXPECT_TRUE(forever.IsActive());
  forever.Kill();

  Transform* u = Make("u");
  bool cb = false, done = false;
  Sequence finite = Tweens::NewSequence();
  finite.Append(DOLocalMoveX(u, 3.f, 1.f)).AppendCallback([&] { cb = true; }).Append(DOScale(u, 0.f, 1.f));
  finite.OnComplete([&] { done = true; });
  engine.RunFrames(1);
  // Only 0.1 s has passed, so the callback and the scale have not begun. Complete has to run
  // through them as well, not just finish the current part.
  finite.Complete();
  EXPECT_TRUE(cb);
  EXPECT_TRUE(done);
  ExpectVec(u->localPosition(), {3, 0, 0});
  ExpectVec(u->localScale(), {0, 0, 0});
  EXPECT_FALSE(finite.IsActive());
}

TEST_F(TweenFixture, PartsOfASequenceAreDrivenByItAlone) {
  Transform* t = Make();
  Tween part = DOLocalMoveX(t, 1.f, 0.5f).SetEase(Ease::Linear);
  Sequence s = Tweens::NewSequence();
  s.Append(part);
  EXPECT_EQ(Tweens::ActiveCount(), 1);  // the sequence only
  part.Kill();                            // ignored: the sequence owns it
  // A part is not counted among the tweens of its target, so killing by target finds nothing here.
  EXPECT_EQ(Tweens::Kill(t), 0);
  engine.RunFrames(2);
  s.Append(DOScale(t, 3.f, 1.f));  // refused once started
  EXPECT_NEAR(s.Duration(), 0.5f, 1e-5f);
  s.Kill();
  EXPECT_FALSE(part.IsActive());
  // 0.2 s of 0.5 s gives 0.4. Killing the sequence leaves the value where it was, and the part's
  // handle dies with it.
  EXPECT_NEAR(t->localPosition().x, 0.4f, 1e-4f);
}

TEST_F(TweenFixture, ASequenceWhoseTargetIsDestroyedEndsAndOtherPartsStopWriting) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  Sequence s = Tweens::NewSequence();
  // The sequence's own target is b, so losing a costs it one part but does not end it.
  s.Append(DOLocalMoveX(a->transform(), 1.f, 0.3f)).Join(DOLocalMoveX(b->transform(), 1.f, 0.3f)).SetTarget(b);
  engine.RunFrames(1);
  Destroy(a);
  engine.RunFrames(1);  // a part whose object is gone is skipped; the rest goes on
  EXPECT_TRUE(s.IsActive());
  Destroy(b);
  engine.RunFrames(1);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenFixture, ASequenceInsideASequenceKeepsItsOwnTimeline) {
  Transform* t = Make();
  Sequence inner = Tweens::NewSequence();
  inner.Append(DOLocalMoveX(t, 1.f, 0.2f).SetEase(Ease::Linear)).Append(DOLocalMoveX(t, 0.f, 0.2f).SetEase(Ease::Linear));
  inner.SetLoops(2);
  Sequence outer = Tweens::NewSequence();
  outer.AppendInterval(0.1f).Append(inner).Append(DOLocalMoveY(t, 3.f, 0.1f).SetEase(Ease::Linear));
  // The inner sequence counts with its loops: 0.1 + 2 * 0.4 + 0.1 = 1.0 s.
  EXPECT_NEAR(outer.Duration(), 1.0f, 1e-5f);
  engine.RunFrames(3);  // 0.2 s into the inner one
  EXPECT_NEAR(t->localPosition().x, 1.f, 1e-4f);
  // 0.6 s less the 0.1 s interval is 0.5 s of inner time, which is one loop of 0.4 s and 0.1 s
  // more.
  engine.RunFrames(3);  // its second loop, 0.1 s in
  EXPECT_NEAR(t->localPosition().x, 0.5f, 1e-4f);
  engine.RunFrames(4);
  ExpectVec(t->localPosition(), {0, 3, 0});
  EXPECT_FALSE(outer.IsActive());
}

}  // namespace
