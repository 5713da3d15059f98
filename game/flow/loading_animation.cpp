#include "game/flow/loading_animation.h"

#include "engine/core/game_object.h"
#include "engine/tween/shortcuts.h"

void LoadingAnimation::OnEnable() {
  counter = 0;
  StartCoroutine(Animate());
}

void LoadingAnimation::OnDisable() { StopAllCoroutines(); }

lb::Routine LoadingAnimation::Animate() {
  for (;;) {
    for (auto& t : texts) {
      if (!t) continue;
      const float y = t->localPosition().y;
      lb::DOLocalMoveY(t.Get(), y + 20, 0.5f)
          .SetLoops(2, lb::LoopType::Yoyo)
          .SetEase(lb::Ease::Linear)
          .SetDelay(0.1f * static_cast<float>(counter));
      if (Tinted* tint = t->gameObject()->GetComponent<Tinted>()) {
        lb::DOFade(tint, [tint] { return tint->color().a; }, [tint](float a) { tint->SetAlpha(a); }, 0.8f, 0.5f)
            .SetLoops(2, lb::LoopType::Yoyo)
            .SetEase(lb::Ease::Linear)
            .SetDelay(0.15f * static_cast<float>(counter));
      }
      ++counter;
    }
    co_await lb::WaitForSeconds{1};
  }
}
