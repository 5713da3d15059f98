/*
 * Drives the new player's hint, countdown and arrows with tweens. The hint shrinks its button on
 * press and acts on a confirm only once the release tween has brought it back to full size. The
 * countdown and the arrows build a sequence when enabled and kill it when disabled, so the next
 * enable starts from the first step.
 */
#include "game/level_extras/new_player_guide.h"

#include "engine/core/rect_transform.h"
#include "engine/core/transform.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/canvas.h"

namespace {

// Searches depth first: a child is tested before its own descendants, and its whole branch before
// the next sibling. Null when nothing matches.
lb::GameObject* ChildNamed(lb::Transform* t, std::string_view name) {
  for (int i = 0; i < t->childCount(); ++i) {
    lb::Transform* c = t->GetChild(i);
    if (c->gameObject()->name() == name) return c->gameObject();
    if (lb::GameObject* deeper = ChildNamed(c, name)) return deeper;
  }
  return nullptr;
}

lb::CanvasGroup* GroupOf(lb::GameObject* go) {
  auto* g = go->GetComponent<lb::CanvasGroup>();
  return g ? g : go->AddComponent<lb::CanvasGroup>();
}

}  // namespace

void NewPlayerLeading::Start() {
  if (!btn) btn = ChildNamed(transform(), "btn");
  if (btn) {
    auto* relay = btn->GetComponent<NewPlayerLeadingButton>();
    if (!relay) relay = btn->AddComponent<NewPlayerLeadingButton>();
    relay->leading = this;
  }
}

void NewPlayerLeading::Press() {
  if (btn) lb::DOScale(btn->transform(), 0.8f, 0.1f).SetEase(lb::Ease::Linear);
}

void NewPlayerLeading::Release() {
  if (!btn) return;
  lb::Ref<NewPlayerLeading> self(this);
  lb::DOScale(btn->transform(), 1.f, 0.1f).SetEase(lb::Ease::Linear).OnComplete([self] {
    // Runs when the 0.1 s tween ends, by which time the hint may be gone.
    if (!self) return;
    if (self->Tap && self->Tap->activeSelf()) self->Tap->SetActive(false);
    else self->gameObject()->SetActive(false);
  });
}

void NewPlayerGuide::OnEnable() {
  if (!Text) return;
  sq.Kill();
  lb::CanvasGroup* group = GroupOf(Text->gameObject());
  lb::Ref<TextSlot> text(Text.Get());
  sq = lb::Tweens::NewSequence();
  for (const char* n : {"3", "2", "1"}) {
    // Text and alpha change in one step, so each number starts invisible before its one-second
    // fade.
    sq.AppendCallback([text, group, n] {
      if (!text) return;
      text->SetText(n);
      group->alpha = 0;
    });
    sq.Append(lb::DOFade(group, 1.f, 1.f, text->gameObject()));
  }
  sq.SetTarget(gameObject());
}

void NewPlayerGuide::OnDisable() { sq.Kill(); }

void ArrowEffect::OnEnable() {
  auto* rt = dynamic_cast<lb::RectTransform*>(transform());
  auto* parent = rt ? dynamic_cast<lb::RectTransform*>(rt->parent()) : nullptr;
  if (!rt || !parent) return;
  // The tweens aim at -width, so the sign picks the direction: under a parent 500 wide, right
  // gives width -500 and slides to x = 500, while middle gives 100 and swings between -100 and
  // 100.
  const float factor = Direction == left ? 1.f : Direction == right ? -1.f : 0.2f;
  width = parent->rect().width * factor;
  sq.Kill();
  sq = lb::Tweens::NewSequence();
  if (Direction == middle) {
    rt->SetAnchoredPosition({-width, 0});
    sq.Append(lb::DOAnchorPosX(rt, -width + 2 * width, 1.f).SetEase(lb::Ease::Linear));
    sq.Append(lb::DOAnchorPosX(rt, -width, 1.f).SetEase(lb::Ease::Linear));
  } else {
    rt->SetAnchoredPosition({0, 0});
    sq.Append(lb::DOAnchorPosX(rt, -width, 1.f).SetEase(lb::Ease::Linear));
  }
  sq.SetEase(lb::Ease::Linear).SetLoops(-1, lb::LoopType::Restart).SetTarget(gameObject());
}

void ArrowEffect::OnDisable() { sq.Kill(); }
