/*
 * Gives the tiles and coins on the track their behaviour, from being laid out to going back to the
 * object pool. A ClickOn flashes its lane when stepped on and is parked once it is both out of
 * view and marked ready. LongCubeManager lays out a held tile, fills it by how far the track has
 * scrolled since the press, awards points at intervals and sends the ball on when the fill reaches
 * the tail. A touched coin switches itself off and sends a small coin to the counter, which is
 * counted when it lands. Tiles and coins register with the director's FinishEventHandler when
 * enabled, so the end of a level can park them.
 */
#include "game/gameplay/tiles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/tween/shortcuts.h"
#include "game/core/object_pool.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/point_count.h"
#include "game/gameplay/sliders.h"
#include "game/core/asset_names.h"

namespace {

// Parks obj under the pool's own object, as the end of a level does for everything.
void ParkUnderPool(lb::GameObject* obj) {
  ObjectPool* pool = ObjectPool::Instance();
  // The object loses its place in the scene here. ClickOn and lilCoin record that in
  // needToChangeParent, so that whoever reuses them can put them back under the right parent.
  obj->transform()->SetParent(pool->transform(), false);
  pool->PutInPool(obj);
}

void RegisterFinish(lb::Component* c, std::function<void()> fn) {
  // The instance id is the key, so an object enabled again after each reuse still has a single
  // handler. Without a director nothing is registered.
  if (Sliders::sliders) Sliders::sliders->FinishEventHandler.Add(c->GetInstanceID(), std::move(fn));
}

// A long tile's two materials at these alphas, keeping their colours.
void SetAlphas(Tinted* r, float a, float a2) {
  lb::Color c = r->color();
  c.a = a;
  r->SetColor(c);
  lb::Color c2 = r->color2();
  c2.a = a2;
  r->SetColor2(c2);
}

}  // namespace

void ClickOn::Awake() {
  // The parent is the object that goes in and out of the pool; a tile without one is its own root.
  if (transform()->parent()) Parent = transform()->parent()->gameObject();
  if (!tint) tint = GetComponent<Tinted>();
}

void ClickOn::OnEnable() {
  // The handler can outlive the tile in the director's list, so it holds a reference it can test
  // instead of a bare this.
  lb::Ref<ClickOn> self(this);
  RegisterFinish(this, [self] {
    if (self) self->PutAllInPool();
  });
}

void ClickOn::Init() {
  // A flag left over from the last use would let WaitAndPark park the tile as soon as it leaves
  // the view.
  ReadyToPutInPool = false;
  if (tint) tint->SetAlpha(1);
  lb::Vector3 p = transform()->localPosition();
  p.z = 0;
  transform()->SetLocalPosition(p);
  // Read when the tile is set up, so the landing effect follows the state at that moment, not the
  // one at the landing.
  climaxEffect = Sliders::sliders && Sliders::sliders->if_high;
  visible = true;
}

void ClickOn::Step() {
  if (Sliders::sliders) Sliders::sliders->StopLaneFlash();
  if (!plane) return;
  // Ends an earlier fade on this plane, which would otherwise go on changing the alpha set here.
  lb::Tweens::Kill(plane.Get(), true);
  plane->SetAlpha(0);
  // The fade takes 0.2 s at most, less if beats come faster: a shortest gap of 0.15 s gives 0.15 s
  // up and, for a light tile, 0.15 s back.
  const float t = std::min(Sliders::sliders ? Sliders::sliders->mintime : 0.2f, 0.2f);
  lb::Ref<Tinted> p = plane;
  if (type == "LightSlider") {
    if (stepParticle) stepParticle->Play();
    tw = lb::DOFade(plane.Get(), 0.45f, t).SetEase(lb::Ease::Linear).SetLoops(2, lb::LoopType::Yoyo).OnComplete([p] {
      if (p) p->SetAlpha(0);
    });
  } else {
    // Other tiles keep the lane lit at 0.45; for a long tile SetTransparent or LongCubeMiss puts
    // it out.
    tw = lb::DOFade(plane.Get(), 0.45f, t).SetEase(lb::Ease::Linear);
  }
}

void ClickOn::On() {
  for (auto& p : particles)
    if (p) p->Play();
  if (PointCount::pointCount && PointCount::pointCount->perfectEffect) PointCount::pointCount->perfectEffect->SetActive(climaxEffect);
}

float ClickOn::TrackY() const {
  const lb::GameObject* root = Parent ? Parent.Get() : gameObject();
  return root->transform()->localPosition().y + 3;
}

void ClickOn::OnBecameInvisible() {
  visible = false;
  // An inactive object, one with no type to be pooled under, or one already waiting starts no new
  // wait.
  if (!gameObject()->activeInHierarchy() || type.empty() || parking_.IsRunning()) return;
  parking_ = StartCoroutine(WaitAndPark());
}

// Leaving the view is not enough: the tile stays until ReadyToPutInPool is set from outside this
// routine.
lb::Routine ClickOn::WaitAndPark() {
  while (!ReadyToPutInPool) co_await lb::WaitForEndOfFrame{};
  ReadyToPutInPool = false;
  PutInPool();
}

void ClickOn::PutInPool() {
  lb::GameObject* root = Parent ? Parent.Get() : gameObject();
  // Pooled objects are asked for by name, as CoinEffect does, so the root takes its type as its
  // name before it goes in.
  root->SetName(type);
  ObjectPool::Instance()->PutInPool(root);
}

void ClickOn::PutAllInPool() {
  if (type.empty()) return;
  needToChangeParent = true;
  lb::GameObject* root = Parent ? Parent.Get() : gameObject();
  root->SetName(type);
  ParkUnderPool(root);
}

// The flag lives on the tail, so a long tile counts as ready only through its tail. Without a tail
// it is never ready, and setting the flag does nothing.
bool LongCubeManager::ReadyToPutInPool() const { return TailClickOn && TailClickOn->ReadyToPutInPool; }
void LongCubeManager::SetReadyToPutInPool(bool v) {
  if (TailClickOn) TailClickOn->ReadyToPutInPool = v;
}

// Lays out the tile for a hold of t seconds and a length of longsliderHeight. A zero for either
// reuses the last value, so the same tile can be laid again.
void LongCubeManager::SetLongTime(float t, float longsliderHeight) {
  if (clickOn) clickOn->Init();
  // Takes back the points recorded for the earlier hold, so it must run before LongcubePoints is
  // cleared below.
  if (std::fabs(longsliderHeight) < 0.001f && PointCount::pointCount) PointCount::pointCount->addPoint(-LongcubePoints, "", false);
  if (t == 0) t = timeuse;
  timeuse = t;
  if (longsliderHeight == 0) longsliderHeight = longsliderHeightuse;
  longsliderHeightuse = longsliderHeight;
  LongcubePoints = 0;

  // The length in segments of 6, less two: a length of 30 gives a = 3 and a totalCount of 5. That
  // shows bodies 1, 2 and 3, with the tail at 3 * distance.
  const float a = longsliderHeight / 6 - 2;
  size_t shownPoints = 0;
  auto body = [this](int j) -> lb::Transform* {
    // Bodies are counted from 1 and the list grows by cloning the first. If no clone can be made
    // the result is null, which place ignores.
    while (static_cast<int>(Bodies.size()) < j) {
      lb::Transform* first = Bodies.empty() ? nullptr : Bodies[0].Get();
      lb::Transform* made = cloneBody && first ? cloneBody(first) : nullptr;
      if (!made) return nullptr;
      Bodies.emplace_back(made);
    }
    return Bodies[static_cast<size_t>(j - 1)].Get();
  };
  auto point = [this, &shownPoints](float y) {
    while (points.size() <= shownPoints) {
      lb::Transform* first = points.empty() ? nullptr : points[0].Get();
      lb::Transform* made = clonePoint && first ? clonePoint(first) : nullptr;
      if (!made) return;
      points.emplace_back(made);
    }
    lb::Transform* m = points[shownPoints++].Get();
    m->gameObject()->SetActive(true);
    m->SetLocalPosition({0, y, m->localPosition().z});
  };
  auto place = [](lb::Transform* t, float y) {
    if (!t) return;
    t->gameObject()->SetActive(true);
    t->SetLocalPosition({-0.01f, y, t->localPosition().z});
    for (auto* c : t->gameObject()->GetComponentsInChildren<lb::Collider>(true)) c->Teleported();
  };
  int j = 1;
  int shownBodies = 0;
  for (; a > static_cast<float>(j); ++j) {
    place(body(j), static_cast<float>(j) * distance);
    shownBodies = j;
    if (j % 2 == 0) point(static_cast<float>(j) + 0.5f);
  }
  // True only when a is zero or less, a length of 12 or under: the loop never ran, so the tile has
  // a tail and no body.
  if (a <= static_cast<float>(j - 1)) {
    place(Tail.Get(), a * distance);
    shownBodies = 0;
  } else {
    // The last body sits at the fractional end: a = 2.5 puts bodies at 1, 2 and 2.5 times
    // distance, the last two overlapping. The 0.26 is a lower limit for very short tiles.
    place(body(j), std::max(a * distance, 0.26f));
    shownBodies = j;
    place(Tail.Get(), a * distance);
    if (j % 2 == 0) point(static_cast<float>(j) + 0.5f);
  }
  // Spare bodies are hidden, not destroyed, so a longer tile can use them again.
  for (size_t k = static_cast<size_t>(shownBodies); k < Bodies.size(); ++k)
    if (Bodies[k]) Bodies[k]->gameObject()->SetActive(false);
  for (size_t k = shownPoints; k < points.size(); ++k)
    if (points[k]) points[k]->gameObject()->SetActive(false);
  totalCount = a + 2;

  // Collected afresh because the layout above may have cloned new parts. The press image and its
  // mask are left out, as they get their own colours below.
  renderers.clear();
  for (auto* r : gameObject()->GetComponentsInChildren<Tinted>(true)) {
    if (pressImgTint.Get() == r || pressMaskTint.Get() == r) continue;
    renderers.emplace_back(r);
    SetAlphas(r, 1, 0);
  }
  if (pressImg) pressImg->gameObject()->SetActive(false);
  if (pressImgTint) pressImgTint->SetColor({1, 1, 1, 1});
  if (pressMaskTint) pressMaskTint->SetColor({1, 1, 1, 0.8f});
  press = false;
  timepassed = 0;
  VibrateCount = 0;
  height = 166;
  // Starts at one and a half segments: 166 * 0.01 + 3.32 = 4.98, and 4.98 / 3.32 = 1.5.
  SetFill(height * 0.01f + 3.32f);
}

void LongCubeManager::SetRoll() {
  tw.Kill();
  if (pressImg) pressImg->gameObject()->SetActive(true);
  Sliders* s = Sliders::sliders;
  // The track's height at the press; Update measures the scroll from here.
  posy = s && s->top ? s->top->localPosition().y : 0.f;
  press = true;
  // Stops a tick loop left from an earlier press, which would otherwise award points alongside the
  // new one. The press flag is already set, as Ticks runs only while it holds.
  StopAllCoroutines();
  StartCoroutine(Ticks());
  for (auto& r : renderers) {
    if (!r) continue;
    SetAlphas(r.Get(), 0.98f, 0.4f);
  }
}

lb::Routine LongCubeManager::Ticks() {
  while (press) {
    co_await lb::WaitForSeconds{Sliders::sliders ? Sliders::sliders->mintime : 1.f};
    Ball* ball = Ball::Instance;
    // The hold may have ended during the wait, so the press is tested again before anything is
    // awarded.
    if (!press || !ball) continue;
    if (ball->lastClickOn && ball->lastClickOn == TailClickOn) continue;
    LevelSettings::Vibrate();
    // A tick is perfect while the ball is less than one unit to the side of the tile, and great
    // otherwise.
    const bool perfect = ball->parentts && std::fabs(transform()->localPosition().x - ball->parentts->localPosition().x) < 1;
    if (PointCount::pointCount) PointCount::pointCount->addPoint(perfect ? 10 : 5, perfect ? "perfect" : "great", true);
    LongcubePoints += 10;
    PlaceTickEffect();
    PlayEffect();
    // Counted last, so placing and playing use the same effect; the next tick takes the other one
    // if there are two.
    ++VibrateCount;
  }
}

void LongCubeManager::PlaceTickEffect() {
  if (effects.empty()) return;
  lb::Transform* e = effects[static_cast<size_t>(VibrateCount % 2) % effects.size()].Get();
  if (!e) return;
  lb::Vector3 p = e->localPosition();
  p.y = (height + 166) * 0.003f;
  e->SetLocalPosition(p);
}

void LongCubeManager::PlayEffect() {
  if (effects.empty()) return;
  lb::Transform* e = effects[static_cast<size_t>(VibrateCount % 2) % effects.size()].Get();
  if (!e) return;
  for (auto* fx : e->gameObject()->GetComponentsInChildren<EffectSlot>(true)) fx->Play();
}

void LongCubeManager::SetFill(float h) {
  // h is the fill's height (3.32 a segment); it grows from the head's start along the tile.
  for (auto* t : {pressImg.Get(), pressMask.Get()}) {
    if (!t) continue;
    lb::Vector3 s = t->localScale();
    s.y = h / 3.32f;
    t->SetLocalScale(s);
    lb::Vector3 p = t->localPosition();
    // Scaling works from the centre, so moving up by half the scale keeps the start at 0: a fill
    // of 6.64 has scale 2 and y 1.
    p.y = s.y / 2;
    t->SetLocalPosition(p);
  }
}

void LongCubeManager::Update() {
  Sliders* s = Sliders::sliders;
  if (!press || !s || s->if_miss) return;
  timepassed += lb::Time::deltaTime();
  height = (posy - (s->top ? s->top->localPosition().y : 0.f)) * additionalDistance;
  // With a totalCount of 5 the fill is complete at a height of 1328: 13.28 + 3.32 = 16.6 = 5 *
  // 3.32.
  if (height * 0.01f + 3.32f >= totalCount * 3.32f) {
    // Cleared at once, so the hand-over below happens once and Ticks ends after its current wait.
    press = false;
    SetFill(totalCount * 3.32f);
    SetTransparent();
    Ball* ball = Ball::Instance;
    if (!ball) return;
    ball->SetLastClickOn(TailClickOn.Get());
    lb::DOLocalMoveZ(transform(), -1.f, 0.05f);
    ball->JumpToNext();
  } else {
    SetFill(height * 0.01f + 3.32f);
  }
}

void LongCubeManager::SetTransparent() {
  press = false;
  if (clickOn) {
    clickOn->tw.Kill(true);
    if (clickOn->plane) {
      lb::Ref<Tinted> p = clickOn->plane;
      lb::DOFade(clickOn->plane.Get(), 0.f, 0.2f).SetEase(lb::Ease::Linear).OnComplete([p] {
        if (p) p->SetAlpha(0);
      });
    }
  }
  Sliders* s = Sliders::sliders;
  // A hold shorter than 2.8 times the shortest gap earns one more tick as it ends; with a gap of
  // 0.3 s that means below 0.84 s.
  if (s && timeuse / s->mintime - 1.8f < 1) {
    LevelSettings::Vibrate();
    PlaceTickEffect();
    PlayEffect();
    if (PointCount::pointCount) PointCount::pointCount->addPoint(10, "perfect", true);
    LongcubePoints += 10;
  }
  if (pressImgTint) pressImgTint->SetColor({1, 1, 1, 0});
  if (pressMaskTint) pressMaskTint->SetColor({1, 1, 1, 0.6f});
}

void LongCubeManager::LongCubeMiss(bool stopCoroutine) {
  // With true the fill stops at once and Ticks ends when it next tests press; with false the hold
  // goes on.
  press = !stopCoroutine;
  if (clickOn) {
    clickOn->tw.Kill(true);
    if (clickOn->plane) clickOn->plane->SetAlpha(0);
  }
}

void CoinClickOn::OnEnable() {
  lb::Ref<CoinClickOn> self(this);
  RegisterFinish(this, [self] {
    if (self) self->PutInPool();
  });
}

void CoinClickOn::OnTriggerEnter(lb::Collider* other) {
  if (!other || !other->gameObject()->CompareTag("Player")) return;
  // Switched off but not pooled: the coin waits in this state for the level's end, whose handler
  // parks it.
  gameObject()->SetActive(false);
  if (Sliders::sliders && Sliders::sliders->playSound) {
    Sliders::sliders->playSound(asset_names::kSoundCoinGain, 0.5f);
    Sliders::sliders->playSound(asset_names::kSoundCoinCollect, 0.5f);
  }
  CoinEffect();
}

void CoinClickOn::CoinEffect() {
  Sliders* s = Sliders::sliders;
  if (!s) return;
  lb::Vector2 screen{s->width * 0.5f, s->height * 0.5f};
  if (s->WorldToScreen) screen = s->WorldToScreen(transform()->position());
  lb::GameObject* go = ObjectPool::Instance()->GetInPool("CoinItem(Clone)");
  lb::Transform* counterParent = s->coincount ? s->coincount->parent() : nullptr;
  if (go) {
    go->SetActive(true);
  } else {
    go = s->lilcoinPrefab ? s->lilcoinPrefab(counterParent) : lb::GameObject::Create("CoinItem(Clone)", counterParent);
    // A prefab may come with another name; this one lets a later GetInPool find the coin.
    go->SetName("CoinItem(Clone)");
  }
  go->transform()->SetLocalScale({1, 1, 1});
  auto* lil = go->GetComponent<lilCoin>();
  // Only coins parked by a level's end carry this flag; those that landed normally are reused
  // without a change of parent.
  if (lil && lil->needToChangeParent) {
    go->transform()->SetParent(counterParent, false);
    lil->needToChangeParent = false;
  }
  // Screen positions count from the bottom left, local ones from the centre: at a width of 1080,
  // screen x 900 becomes 360. The fallback position above becomes 0, 0.
  go->transform()->SetLocalPosition({screen.x - s->width * 0.5f, screen.y - s->height * 0.5f, 0});
  lb::Ref<lilCoin> lilRef(lil);
  lb::Sequence seq = lb::Tweens::NewSequence();
  if (auto* img = go->GetComponent<SpriteSlot>()) {
    lb::Color c = img->color();
    c.a = 0;
    img->SetColor(c);
    seq.Append(lb::DOFade(img, 1.f, 0.1f));
  } else {
    // Without an image to fade, a pause of the same length keeps the flight at 0.5 s in all.
    seq.AppendInterval(0.1f);
  }
  const lb::Vector3 target = s->coincount ? s->coincount->localPosition() : lb::Vector3{};
  seq.Append(lb::DOLocalMove(go->transform(), target, 0.4f));
  seq.AppendCallback([lilRef] {
    // The coin is counted as it lands, not when touched, and even if the flying object is gone by
    // then.
    if (PointCount::pointCount) PointCount::pointCount->addCoin(1);
    if (lilRef) lilRef->PutInPool();
  });
  s->AddCoinFlight(seq);
}

void CoinClickOn::PutInPool() {
  ParkUnderPool(gameObject());
}

void lilCoin::OnEnable() {
  lb::Ref<lilCoin> self(this);
  RegisterFinish(this, [self] {
    if (self) self->PutAllInPool();
  });
}

// Leaves needToChangeParent alone, unlike PutAllInPool, so CoinEffect keeps the parent the coin
// has.
void lilCoin::PutInPool() { ObjectPool::Instance()->PutInPool(gameObject()); }

void lilCoin::PutAllInPool() {
  needToChangeParent = true;
  ParkUnderPool(gameObject());
}
