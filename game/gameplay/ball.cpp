#include "game/gameplay/ball.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/tween/shortcuts.h"
#include "game/gameplay/change_color.h"
#include "game/gameplay/point_count.h"
#include "game/gameplay/sliders.h"
#include "game/gameplay/tiles.h"

Ball* Ball::Instance = nullptr;
DragControl* DragControl::Instance = nullptr;

namespace {

bool Skipped(const RhythmList& list, int32_t i) { return !BeatMap::IsLandingKind(list[static_cast<size_t>(i)]->pressKey); }

}  // namespace

void Ball::Awake() { Instance = this; }

void Ball::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void Ball::Update() {
  Sliders* s = Sliders::sliders;
  // "space" starts play like a first drag, and resumes after a revive; mid-run it would
  // rewind the song and skip a landing, so it does nothing then.
  if (s && lb::Input::GetKeyDown("space") && (!s->StartPlay || s->if_continue) && !s->if_miss && !s->ifPause)
    s->OnPlaying(-1);
}

void Ball::JumpToNext() {
  Sliders* s = Sliders::sliders;
  calTime = false;
  const int32_t n = static_cast<int32_t>(s->jumpRhythms.size());
  ++jumpIdx;
  while (jumpIdx < n && Skipped(s->jumpRhythms, jumpIdx)) ++jumpIdx;
  Hop();
}

bool Ball::GetNextStepPos() {
  Sliders* s = Sliders::sliders;
  const int32_t n = static_cast<int32_t>(s->jumpRhythms.size());
  if (lastIndex >= 0 && lastIndex < n && jumpIdx == lastStep && !jumpFromLong &&
      BeatMap::IsLongStart(s->jumpRhythms[static_cast<size_t>(lastIndex)]->pressKey))
    return false;
  int32_t next = jumpIdx + 1;
  while (next < n && Skipped(s->jumpRhythms, next)) ++next;
  lastIndex = jumpIdx = next;
  Hop();
  return true;
}

void Ball::Hop() {
  Sliders* s = Sliders::sliders;
  const int32_t n = static_cast<int32_t>(s->jumpRhythms.size());
  float target;
  if (jumpIdx < n) {
    target = s->min_speed * s->jumpRhythms[static_cast<size_t>(jumpIdx)]->time / 1000.f;
    hopTarget = jumpIdx;
  } else {
    finished = true;
    s->if_success = true;
    s->min_speed = 45;
    target = s->CoinPosY;
    hopTarget = -1;
  }
  jumpPos = s->top ? s->top->localPosition().y : 0.f;
  const float d = std::fabs(target + jumpPos);
  time = s->min_speed > 0 ? d / s->min_speed : 0.f;
  const float h = std::clamp(d / -6.f * 1.5f - 3.5f, -12.f, -7.f);
  const float r = std::min(time / 5.f * 2.f, 1.f);
  // A tween starts moving in the frame after it is made, while a running track has
  // already moved this frame: take that frame off so the ball lands as the tile arrives.
  float fall = time - r;
  // (the frame's step, also when this runs inside a physics step)
  if (tweener1.IsPlaying() && trackFrame_ != lb::Time::frameCount())
    fall = std::max(0.f, fall - lb::Time::unscaledDeltaTime() * lb::Time::timeScale());
  hopTw.Kill();
  lb::Transform* carrier = parentts.Get();
  if (!carrier) return;
  lb::Ref<Ball> self(this);
  hopTw = lb::Tweens::NewSequence()
              .Append(lb::DOLocalMoveZ(carrier, h, r).SetEase(lb::Ease::OutCubic))
              .Join(lb::DOScale(carrier, 1.3f, r).SetEase(lb::Ease::OutCubic))
              .AppendCallback([self] { if (self) self->canTouch = true; })
              .Append(lb::DOLocalMoveZ(carrier, TouchHeight, fall).SetEase(lb::Ease::InCubic))
              .Join(lb::DOScale(carrier, 1.59f, fall).SetEase(lb::Ease::InCubic))
              .OnComplete([self] { if (self) self->EndHopMeasure(); });
  ++countTime;
}

void Ball::EndHopMeasure() {
  Sliders* s = Sliders::sliders;
  if (!s || hopTarget < 0 || hopTarget >= static_cast<int32_t>(s->jumpRhythms.size())) return;
  const float fileMs = s->jumpRhythms[static_cast<size_t>(hopTarget)]->time - BeatMap::LeadInMs;
  const float err = std::fabs(s->AudioTime() * 1000.f - fileMs);
  max_landing_error_ms = std::max(max_landing_error_ms, err);
  ++hops_landed;
  if (onHopLanded) onHopLanded(hopTarget);
}

void Ball::MoveBallY(float endValue, float speed, std::function<void()> afterAction, bool needPlayTw2) {
  Sliders* s = Sliders::sliders;
  moving = true;
  if (Particle) Particle->SetActive(true);
  tweener1.Kill();
  trackFrame_ = lb::Time::frameCount();
  if (s && s->top)
    tweener1 = lb::DOLocalMoveY(s->top.Get(), -endValue, speed).SetSpeedBased().SetEase(lb::Ease::Linear).OnComplete(std::move(afterAction));
  if (needPlayTw2 && ballTs) {
    tweener2.Kill();
    tweener2 = lb::DOLocalRotate(ballTs.Get(), {360, 0, 0}, speed * 10, lb::RotateMode::LocalAxisAdd)
                   .SetSpeedBased()
                   .SetEase(lb::Ease::Linear)
                   .SetLoops(-1, lb::LoopType::Restart);
  }
}

void Ball::OnTriggerEnter(lb::Collider* other) {
  Sliders* s = Sliders::sliders;
  if (!s || !other) return;
  lb::GameObject* go = other->gameObject();
  if (go->CompareTag("Plane")) {
    planeCollider = other;
    if (canTouch) StartMissCheck();
    return;
  }
  if (go->CompareTag("Coin")) return;  // coins are the coin's business
  canTouch = false;
  lastIndex = lastStep = jumpIdx;
  float cx = 0;
  if (lastIndex >= 0 && lastIndex < static_cast<int32_t>(s->CubePos.size())) cx = s->CubePos[static_cast<size_t>(lastIndex)].x;

  if (go->CompareTag("unSelected")) {
    nowCollider = other;
    ClickOn* click = go->GetComponent<ClickOn>();
    if (!click) return;
    if (click->type == "LightSlider" || click->type == "HeavySlider") {
      const bool heavy = click->type == "HeavySlider";
      JumpToNext();
      s->backtime = s->AudioTime();
      lb::DOLocalMoveZ(click->transform(), 0.1f, 0.05f).SetLoops(2, lb::LoopType::Yoyo);
      if (ChangeColor::Instance) ChangeColor::Instance->ActivateClimax(click->climaxEffect);
      if (LevelSettings::IsVibration()) LevelSettings::Vibrate();
      Grade(click, cx);
      if (click->tint) click->tint->SetAlpha(0.5f);
      if (!heavy) {
        click->Step();
      } else if (click->changeColor) {
        s->ChangeColor();
        if (ChangeColor::Instance) ChangeColor::Instance->ChangeBG();
      }
      manager = nullptr;
      if (lastClickOn && lastClickOn.Get() != click) lastClickOn->ReadyToPutInPool = true;
      lastClickOn = click;
      lastPosY = click->TrackY();
    } else {
      jumpFromLong = true;
      lastPosY = click->TrackY();
    }
    return;
  }
  if (go->name() == "Head") {
    ClickOn* click = go->GetComponent<ClickOn>();
    jumpFromLong = false;
    time = s->mintime;
    s->backtime = s->AudioTime();
    if (click) {
      if (ChangeColor::Instance) ChangeColor::Instance->ActivateClimax(click->climaxEffect);
      click->Step();
    }
    if (go->transform()->parent()) lb::DOLocalMoveZ(go->transform()->parent(), -0.73f, 0.05f);
    manager = go->GetComponentInParent<LongCubeManager>(true);
    if (manager) manager->SetRoll();
    if (!(nowCollider && nowCollider->gameObject()->name().find("Body") != std::string::npos)) nowCollider = other;
    if (click) Grade(click, cx);
    if (LevelSettings::IsVibration()) LevelSettings::Vibrate();
    return;
  }
  // A body segment reached in the same step as the tail must not take the tail's place:
  // leaving it would count as leaving the hold sideways.
  if (jumpFromLong && nowCollider && nowCollider->transform()->parent() == other->transform()->parent()) return;
  nowCollider = other;
}

void Ball::Grade(ClickOn* click, float cx) {
  PointCount* pc = PointCount::pointCount;
  if (std::fabs(parentts->localPosition().x - cx) < 1) {
    click->On();
    if (pc) pc->addPoint(10, "perfect", true);
  } else {
    if (pc) pc->addPoint(5, "great", true);
  }
}

void Ball::OnTriggerExit(lb::Collider* other) {
  if (!other || !nowCollider || nowCollider.Get() != other) return;
  ClickOn* click = other->gameObject()->GetComponent<ClickOn>();
  if (click && click->ifRoll) {
    canTouch = true;
    StartMissCheck();
  }
}

void Ball::StartMissCheck() {
  if (missCheck_.IsRunning()) return;
  missCheck_ = StartCoroutine(DelayedAction());
}

lb::Routine Ball::DelayedAction() {
  Sliders* s = Sliders::sliders;
  if (finished || !s) co_return;
  co_await lb::WaitForSeconds{0.01f};
  if (!canTouch || finished) co_return;
  const bool newPlayer = LevelSettings::IsNewPlayer();
  ++misses;
  if (!newPlayer) s->LoseLife();

  missTw.Kill(true);
  missTw = lb::Tweens::NewSequence();
  if (planeCollider) {
    auto tints = planeCollider->gameObject()->GetComponentsInChildren<Tinted>();
    if (!tints.empty()) {
      Tinted* mesh = tints.back();
      lb::Ref<Tinted> meshRef(mesh);
      const std::string texture = mesh->texture();
      mesh->SetTexture(missTex);
      missTw.Insert(0, lb::DOFade(mesh, 0.65f, 0.2f));
      missTw.Insert(0.2f, lb::DOFade(mesh, 0.f, 0.5f).OnComplete([meshRef, texture] {
        if (meshRef) meshRef->SetTexture(texture);
      }));
    }
  }
  for (auto& light : missSideLights) {
    if (!light) continue;
    light->SetAlpha(0);
    missTw.Insert(0, lb::DOFade(light.Get(), 0.85f, 0.2f));
    missTw.Insert(0.2f, lb::DOFade(light.Get(), 0.f, 0.5f));
  }

  if (s->life > 0 && !newPlayer) {
    canTouch = false;
    manager = nowCollider ? nowCollider->gameObject()->GetComponentInParent<LongCubeManager>(true) : nullptr;
    if (!GetNextStepPos() && manager) manager->LongCubeMiss(false);
    co_return;
  }

  if (s->audio) s->audio->Pause();
  if (nowCollider)
    if (auto* click = nowCollider->gameObject()->GetComponent<ClickOn>()) click->tw.Kill(true);
  tweener1.Kill();
  tweener2.Kill();
  if (Particle) Particle->SetActive(false);
  if (ballTs) ballTs->SetLocalRotation(lb::Quaternion::Identity());
  moving = false;
  if (nowCollider)
    if (auto* m = nowCollider->gameObject()->GetComponentInParent<LongCubeManager>(true)) m->LongCubeMiss(true);
  if (carrierSprite) {
    lb::Ref<Tinted> mesh = ballMesh;
    Tinted* sprite = carrierSprite.Get();
    lb::Ref<Tinted> spriteRef(sprite);
    lb::DOFade(sprite, 0.f, 0.3f).SetLoops(8, lb::LoopType::Yoyo).OnUpdate([spriteRef, mesh] {
      if (spriteRef && mesh) mesh->SetVisible(spriteRef->color().a > 0.1f);
    });
  }
  s->if_miss = true;

  co_await lb::WaitForSeconds{1.5f};
  s->Miss(1, "", nullptr);
  if (collider) collider->SetEnabled(false);
}

void Ball::Revive() {
  Sliders* s = Sliders::sliders;
  lb::Vector3 p{};
  if (lastIndex >= 0 && lastIndex < static_cast<int32_t>(s->CubePos.size())) p = s->CubePos[static_cast<size_t>(lastIndex)];
  lb::Vector3 c = parentts->localPosition();
  c.x = p.x;
  parentts->SetLocalPosition(c);
  if (s->top) {
    lb::Vector3 t = s->top->localPosition();
    t.y = -p.y;
    s->top->SetLocalPosition(t);
  }
  if (DragControl::Instance) DragControl::Instance->SetCamera();
  if (!LevelSettings::IsNewPlayer()) revive = true;
  jumpIdx = lastIndex;
  LongCubeManager* m = nowCollider ? nowCollider->gameObject()->GetComponentInParent<LongCubeManager>(true) : nullptr;
  if (m) {
    m->SetLongTime(0, 0);
    lastClickOn = nullptr;
  } else if (lastClickOn) {
    lastClickOn->Init();
  }
  if (PointCount::pointCount) PointCount::pointCount->LosePoint();
  canTouch = false;
}

void DragControl::Awake() { Instance = this; }

void DragControl::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void DragControl::OnDrag(const PointerDrag& eventData) {
  Sliders* s = Sliders::sliders;
  if (!s || s->if_miss || s->ifPause) return;
  if (!adjusting && (!s->StartPlay || s->if_continue)) s->OnPlaying(-1);
  if (!ballTs && Ball::Instance) ballTs = Ball::Instance->parentts;
  if (!ballTs) return;
  const float x = std::clamp(ballTs->localPosition().x + eventData.delta.x / screenWidth * LevelSettings::Sensitive(), -11.f, 11.f);
  lb::Vector3 p = ballTs->localPosition();
  p.x = x;
  ballTs->SetLocalPosition(p);
  if (std::fabs(x - lastTargetX) > 1) {
    lastTargetX = x;
    lb::Transform* cam = Ball::Instance ? Ball::Instance->Camera.Get() : nullptr;
    if (!cam) return;
    tw.Kill();
    tw2.Kill();
    tw = lb::DOLocalMoveX(cam, x * 0.4f, 0.2f);
    tw2 = lb::DOLocalRotate(cam, {40, x * 0.4f * -0.5f, 0}, 0.2f);
  }
}

void DragControl::SetCamera() {
  if (!ballTs && Ball::Instance) ballTs = Ball::Instance->parentts;
  lb::Transform* cam = Ball::Instance ? Ball::Instance->Camera.Get() : nullptr;
  if (!cam || !ballTs) return;
  const float x = ballTs->localPosition().x * 0.4f;
  lb::Vector3 p = cam->localPosition();
  p.x = x;
  cam->SetLocalPosition(p);
  tw.Kill();
  tw2.Kill();
  tw2 = lb::DOLocalRotate(cam, {40, x * -0.5f, 0}, 0.01f);
}

std::vector<lb::Vector3> GetPointPath::GetBeizerList(lb::Vector3 startPoint, lb::Vector3 controlPoint, lb::Vector3 endPoint) const {
  std::vector<lb::Vector3> out;
  for (int i = 1; i <= segmentNum; ++i)
    out.push_back(CalculateCubicBezierPoint(static_cast<float>(i) / static_cast<float>(segmentNum), startPoint, controlPoint, endPoint));
  return out;
}

lb::Vector3 GetPointPath::CalculateCubicBezierPoint(float t, lb::Vector3 p0, lb::Vector3 p1, lb::Vector3 p2) {
  const float u = 1 - t;
  return p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t);
}
