// A tween sequence: moves, a scale joined to a move, a callback and an interval on one
// timeline, advanced by the frame loop; a destroyed target ends its tweens.
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween.h"

int main() {
  lb::Engine engine(lb::EngineConfig{.simulated = true, .frameDt = 0.1});
  lb::Transform* ball = lb::GameObject::Create("ball")->transform();

  bool landed = false, done = false;
  lb::Sequence hop = lb::Tweens::NewSequence();
  hop.Append(lb::DOLocalMoveY(ball, 2.f, 0.3f).SetEase(lb::Ease::OutQuad))  // up
      .Join(lb::DOScale(ball, 1.2f, 0.3f))                                  // and, at once, bigger
      .Append(lb::DOLocalMoveY(ball, 0.f, 0.3f).SetEase(lb::Ease::InQuad))  // down again
      .AppendCallback([&] { landed = true; })
      .AppendInterval(0.2f)                                                 // a rest
      .Append(lb::DOScale(ball, 1.f, 0.2f))
      .OnComplete([&] { done = true; });
  std::printf("sequence of %.1f s\n", hop.Duration());

  engine.RunFrames(3);
  std::printf("top: y %.2f scale %.2f\n", ball->localPosition().y, ball->localScale().x);
  const bool top = ball->localPosition().y > 1.99f && ball->localScale().x > 1.19f;
  engine.RunFrames(8);
  std::printf("end: y %.2f scale %.2f landed %d done %d\n", ball->localPosition().y, ball->localScale().x, landed, done);

  // A looping tween on an object that is then destroyed simply ends.
  lb::GameObject* spinner = lb::GameObject::Create("spinner");
  lb::Tween spin = lb::DOLocalMoveX(spinner->transform(), 5.f, 1.f).SetLoops(-1, lb::LoopType::Yoyo);
  engine.RunFrames(2);
  lb::Destroy(spinner);
  engine.RunFrames(2);
  std::printf("spin active after its target went: %d\n", spin.IsActive());
  return top && landed && done && ball->localPosition().y == 0.f && !spin.IsActive() ? 0 : 1;
}
