/*
 * While enabled, a coroutine walks the letters once a second and starts a delayed hop and, where
 * there is a Tinted, a delayed fade on each.
 */
#include "game/flow/loading_animation.h"

#include "engine/core/game_object.h"
#include "engine/core/rect_transform.h"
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
      // UI letters move in anchored terms: their local position follows a layout pass
      // that headless runs without pictures never make.
      auto* rect = dynamic_cast<lb::RectTransform*>(t.Get());
      const float now = rect ? rect->anchoredPosition().y : t->localPosition().y;
      // emplace keeps the height stored on the first pass, so later passes still aim 20 above that
      // one even if the letter is now mid-hop.
      const float y = rest_.emplace(t.Get(), now).first->second;
      lb::Tween hop = rect ? lb::DOAnchorPosY(rect, y + 20, 0.5f) : lb::DOLocalMoveY(t.Get(), y + 20, 0.5f);
      // Two Yoyo loops of 0.5 s go up and back; in the first pass the third letter (counter 2)
      // hops after 0.2 s and fades after 0.3 s.
      hop.SetLoops(2, lb::LoopType::Yoyo).SetEase(lb::Ease::Linear).SetDelay(0.1f * static_cast<float>(counter));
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
