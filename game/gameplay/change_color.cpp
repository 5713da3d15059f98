/*
 * Swaps the level's look between two variants by fading the new background and circle in over the
 * old ones, then recolours lines, effects and side lights. ChangeBG starts the tweens, and their
 * completion callbacks record what is now active. index names the variant to show next; nowindex
 * keeps the one being shown.
 */
#include "game/gameplay/change_color.h"

#include "engine/core/transform.h"
#include "engine/tween/shortcuts.h"
#include "game/gameplay/point_count.h"
#include "game/core/asset_names.h"


void ChangeColor::Awake() { Instance = this; }

void ChangeColor::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void ChangeColor::Start() {
  Instance = this;
  if (!Bgs.empty()) nowactiveBg = Bgs[0];
  if (!Circles.empty()) nowactiveCircle = Circles[0];
}

void ChangeColor::ChangeBG() {
  // index 1 shows variant 2 and then becomes 2, which wraps to 0 here and shows variant 1.
  if (index > 1) index = 0;
  nowindex = index;
  SkinLook::variant = index + 1;
  if (OnVariant) OnVariant(SkinLook::variant);
  const size_t i = static_cast<size_t>(index);
  // The new variant's circle draws over the other, whichever lies nearer.
  if (i < Circles.size() && Circles[i])
    for (auto& c : Circles)
      if (c) c->SetOrder(c == Circles[i] ? 1 : 0);
  if (Mask) {
    Mask->SetActive(true);
    lb::Ref<lb::GameObject> mask = Mask;
    lb::DOScale(Mask->transform(), 0.f, 0.8f).SetEase(lb::Ease::Linear).OnComplete([mask] {
      if (!mask) return;
      mask->SetActive(false);
      // Full size is restored while hidden, so the next change has something to shrink.
      mask->transform()->SetLocalScale({500, 500, 500});
    });
  }
  lb::Ref<ChangeColor> self(this);
  if (i < Circles.size() && Circles[i]) {
    SpriteSlot* circle = Circles[i].Get();
    lb::Color c = circle->color();
    c.a = 0;
    circle->SetColor(c);
    lb::DOFade(circle, 1.f, 1.f).SetEase(lb::Ease::Linear).OnComplete([self, i] {
      if (!self) return;
      if (self->nowactiveCircle) self->nowactiveCircle->SetColor(self->originColor);
      self->nowactiveCircle = self->Circles[i];
    });
  }
  if (i < Bgs.size() && Bgs[i]) {
    SpriteSlot* bg = Bgs[i].Get();
    // The old background stays enabled one layer below until the fade ends, so no gap shows
    // through.
    bg->SetOrder(-10);
    bg->SetEnabled(true);
    if (nowactiveBg) nowactiveBg->SetOrder(-11);
    lb::Color c = bg->color();
    c.a = 0;
    bg->SetColor(c);
    lb::DOFade(bg, 1.f, 1.2f).SetEase(lb::Ease::Linear).OnComplete([self, i] {
      if (!self) return;
      // When the faded-in background is already the active one, disabling it would blank the
      // screen.
      if (self->nowactiveBg && self->nowactiveBg != self->Bgs[i]) {
        self->nowactiveBg->SetEnabled(false);
        self->nowactiveBg->SetColor(self->originColor);
      }
      self->nowactiveBg = self->Bgs[i];
      ++self->index;
    });
  } else {
    ++index;
  }
  if (PointCount::pointCount) {
    PointCount::pointCount->SetImage();
    PointCount::pointCount->ChangeColor();
  }
  // Uses nowindex because index may already have advanced above.
  ChangeLine(nowindex);
  for (auto* e : {Effect1.Get(), Effect2.Get()})
    if (e) e->SetSprite(SkinLook::Sprite(asset_names::kSpreadCircle));
  if (ClimaxbgCircle) ClimaxbgCircle->SetSprite(SkinLook::Sprite(asset_names::kBaseCircle));
  for (auto* e : {side1.Get(), side2.Get()})
    if (e) e->SetSprite(SkinLook::Sprite(asset_names::kSideLight));
}

void ChangeColor::ChangeLine(int32_t idx) {
  if (idx < 0 || idx >= static_cast<int32_t>(colorList.size())) return;
  for (auto& l : lines)
    if (l) l->SetColor(colorList[static_cast<size_t>(idx)]);
  if (!ClimaxObjs.empty() && ClimaxObjs[0])
    if (auto* sprite = ClimaxObjs[0]->GetComponent<SpriteSlot>())
      if (idx < static_cast<int32_t>(climaxColor.size())) sprite->SetColor(climaxColor[static_cast<size_t>(idx)]);
}

void ChangeColor::ActivateClimax(bool active) {
  // activeStatus starts false, so an initial call with false leaves the objects as they are.
  if (active == activeStatus) return;
  for (auto& o : ClimaxObjs)
    if (o) o->SetActive(active);
  activeStatus = active;
}
