#include "game/gameplay/ball.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/tween/ease.h"
#include "engine/tween/shortcuts.h"
#include "game/gameplay/change_color.h"
#include "game/gameplay/point_count.h"
#include "game/gameplay/sliders.h"
#include "game/gameplay/tiles.h"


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

void Ball::FixedUpdate() { fixedFrame_ = lb::Time::frameCount(); }

// Entries within 1 ms of the landing just made are the same landing (gaps that small never
// set the speed either): the next hop goes to the first later one.
void Ball::SkipSameTime(float fromMs) {
  const RhythmList& list = Sliders::sliders->jumpRhythms;
  const int32_t n = static_cast<int32_t>(list.size());
  while (jumpIdx_ < n && (Skipped(list, jumpIdx_) || list[static_cast<size_t>(jumpIdx_)]->time - fromMs <= 1.f)) ++jumpIdx_;
}

void Ball::SetParts(Parts parts) { parts_ = std::move(parts); }

void Ball::JumpToNext() {
  canTouch_ = false;
  JumpToNextFrom(std::nullopt);
}

void Ball::SetLastClickOn(ClickOn* click) {
  if (lastClickOn_ && lastClickOn_.Get() != click) lastClickOn_->ReadyToPutInPool = true;
  lastClickOn_ = click;
}

void Ball::JumpToNextFrom(std::optional<double> beat) {
  Sliders* s = Sliders::sliders;
  calTime_ = false;
  const int32_t n = static_cast<int32_t>(s->jumpRhythms.size());
  const float from = jumpIdx_ >= 0 && jumpIdx_ < n ? s->jumpRhythms[static_cast<size_t>(jumpIdx_)]->time : -1e9f;
  ++jumpIdx_;
  SkipSameTime(from);
  Hop(beat);
}

bool Ball::GetNextStepPos() {
  Sliders* s = Sliders::sliders;
  const int32_t n = static_cast<int32_t>(s->jumpRhythms.size());
  if (lastIndex_ >= 0 && lastIndex_ < n && jumpIdx_ == lastStep_ && !jumpFromLong_ &&
      BeatMap::IsLongStart(s->jumpRhythms[static_cast<size_t>(lastIndex_)]->pressKey))
    return false;
  const float from = jumpIdx_ >= 0 && jumpIdx_ < n ? s->jumpRhythms[static_cast<size_t>(jumpIdx_)]->time : -1e9f;
  ++jumpIdx_;
  SkipSameTime(from);
  lastIndex_ = jumpIdx_;
  Hop();
  return true;
}

float Ball::TrackDistanceAt(double clock) const {
  return std::min(run_.to, run_.from + run_.speed * static_cast<float>(clock - run_.since));
}

void Ball::Hop(std::optional<double> beat) {
  Sliders* s = Sliders::sliders;
  const int32_t n = static_cast<int32_t>(s->jumpRhythms.size());
  float target;
  if (jumpIdx_ < n) {
    target = s->min_speed * s->jumpRhythms[static_cast<size_t>(jumpIdx_)]->time / 1000.f;
    hopTarget_ = jumpIdx_;
  } else {
    finished_ = true;
    s->PassedLastLanding();
    target = s->CoinPosY;
    hopTarget_ = -1;
  }
  // A hop from a landing leaves from that landing's beat, wherever the frame that saw the
  // contact has carried the track since; any other hop leaves from where the track stands.
  hopStart_ = beat && tweener1_.IsActive() ? *beat : trackClock_;
  jumpPos_ = beat && tweener1_.IsActive() ? -TrackDistanceAt(*beat) : (s->top ? s->top->localPosition().y : 0.f);
  const float d = std::fabs(target + jumpPos_);
  time_ = s->min_speed > 0 ? d / s->min_speed : 0.f;
  hopApex_ = std::clamp(d / -6.f * 1.5f - 3.5f, -12.f, -7.f);
  hopRise_ = std::min(time_ / 5.f * 2.f, 1.f);
  // Timed on the level clock, the hop comes down when the clock brings the target under the
  // ball, whatever the frame rate.
  if (parts_.parentts) {
    hopZ0_ = parts_.parentts->localPosition().z;
    hopScale0_ = parts_.parentts->localScale().x;
  }
  hopActive_ = true;
  pastApex_ = false;
  landingOpen_ = !finished_;
  ++countTime_;
}

void Ball::PoseHop(double now) {
  if (!hopActive_ || !parts_.parentts) return;
  const float u = static_cast<float>(now - hopStart_);
  float z, scale;
  if (u < hopRise_) {
    const float e = lb::Evaluate(lb::Ease::OutCubic, u / hopRise_);
    z = hopZ0_ + (hopApex_ - hopZ0_) * e;
    scale = hopScale0_ + (1.3f - hopScale0_) * e;
  } else {
    if (!pastApex_) {
      pastApex_ = true;
      canTouch_ = true;
    }
    const float fall = time_ - hopRise_;
    const float e = lb::Evaluate(lb::Ease::InCubic, fall > 0 ? (u - hopRise_) / fall : 1.f);
    z = hopApex_ + (TouchHeight - hopApex_) * e;
    scale = 1.3f + (1.59f - 1.3f) * e;
  }
  const bool down = u >= time_;
  if (down) {
    z = TouchHeight;
    scale = 1.59f;
  }
  lb::Vector3 p = parts_.parentts->localPosition();
  p.z = z;
  parts_.parentts->SetLocalPosition(p);
  parts_.parentts->SetLocalScale({scale, scale, scale});
  if (!down) return;
  hopActive_ = false;
  EndHopMeasure();
  // Down at touch height: the next physics step sees the landing, or the miss check says
  // there was none, also where no new volume was entered.
  if (landingOpen_) StartMissCheck();
}

void Ball::FollowClock() {
  Sliders* s = Sliders::sliders;
  if (!s || !s->top) return;
  const double now = s->levelClock.time();
  const float dist = TrackDistanceAt(now);
  lb::Vector3 t = s->top->localPosition();
  t.y = -dist;
  s->top->SetLocalPosition(t);
  trackClock_ = now;
  PoseHop(now);
  if (dist < run_.to) return;
  tweener1_.Kill();
  if (auto after = std::move(run_.after)) after();
}

void Ball::EndHopMeasure() {
  Sliders* s = Sliders::sliders;
  if (!s || hopTarget_ < 0 || hopTarget_ >= static_cast<int32_t>(s->jumpRhythms.size())) return;
  const float fileMs = s->jumpRhythms[static_cast<size_t>(hopTarget_)]->time - BeatMap::LeadInMs;
  // Against the song as the player hears it; a player who hears early (a negative offset)
  // sees the first landings before the song has begun, with nothing to measure them against.
  if (s->audio && s->audio->isPlaying())
    max_landing_error_ms_ = std::max(max_landing_error_ms_, std::fabs(s->HeardAudioTime() * 1000.f - fileMs));
  ++hops_landed_;
  if (onHopLanded_) onHopLanded_(hopTarget_);
}

void Ball::MoveBallY(float endValue, float speed, std::function<void()> afterAction, bool needPlayTw2) {
  Sliders* s = Sliders::sliders;
  moving_ = true;
  if (parts_.Particle) parts_.Particle->SetActive(true);
  tweener1_.Kill();
  if (s && s->top) {
    run_ = {-s->top->localPosition().y, s->levelClock.time(), speed, endValue, std::move(afterAction)};
    trackClock_ = run_.since;
    lb::Ref<Ball> self(this);
    // Lives as long as the run; the track's place comes from the level clock, not from it.
    tweener1_ = lb::Tweens::Delay(1e9f).OnUpdate([self] {
      if (self) self->FollowClock();
    });
  }
  if (needPlayTw2 && parts_.ballTs) {
    tweener2_.Kill();
    tweener2_ = lb::DOLocalRotate(parts_.ballTs.Get(), {360, 0, 0}, speed * 10, lb::RotateMode::LocalAxisAdd)
                   .SetSpeedBased()
                   .SetEase(lb::Ease::Linear)
                   .SetLoops(-1, lb::LoopType::Restart);
  }
}

namespace {
bool IsHopTile(const ClickOn* click) { return click && (click->type == "LightSlider" || click->type == "HeavySlider"); }
}  // namespace

bool Ball::IsLanding(lb::Collider* other) const {
  lb::GameObject* go = other->gameObject();
  if (go->name() == "Head") return true;
  return go->CompareTag("unSelected") && IsHopTile(go->GetComponent<ClickOn>());
}

void Ball::OnTriggerEnter(lb::Collider* other) {
  Sliders* s = Sliders::sliders;
  if (!s || !other) return;
  lb::GameObject* go = other->gameObject();
  if (go->CompareTag("Plane")) {
    planeCollider_ = other;
    if (canTouch_ && !s->if_miss) StartMissCheck();
    return;
  }
  if (go->CompareTag("Coin")) return;  // coins are the coin's business
  // The run has stopped: the ball may still touch tiles, but nothing lands or scores.
  if (s->if_miss) return;
  if (IsLanding(other)) {
    // One landing per hop, on its way down: a tile brushed on the way up, a second tile of
    // the same landing or anything past the last landing is not graded.
    if (landingOpen_ && pastApex_) Land(other);
    return;
  }
  canTouch_ = false;
  lastIndex_ = lastStep_ = jumpIdx_;
  if (go->CompareTag("unSelected")) {
    // The tail of a long tile.
    nowCollider_ = other;
    if (ClickOn* click = go->GetComponent<ClickOn>()) {
      jumpFromLong_ = true;
      lastPosY_ = click->TrackY();
    }
    return;
  }
  // A body segment reached in the same step as the tail must not take the tail's place:
  // leaving it would count as leaving the hold sideways.
  if (jumpFromLong_ && nowCollider_ && nowCollider_->transform()->parent() == other->transform()->parent()) return;
  nowCollider_ = other;
}

void Ball::Land(lb::Collider* other) {
  Sliders* s = Sliders::sliders;
  lb::GameObject* go = other->gameObject();
  ClickOn* click = go->GetComponent<ClickOn>();
  if (hopActive_) {
    // Touched a hair above touch height: the landing ends the hop.
    hopActive_ = false;
    EndHopMeasure();
  }
  canTouch_ = false;
  landingOpen_ = false;
  lastIndex_ = lastStep_ = jumpIdx_;
  const int32_t n = static_cast<int32_t>(s->jumpRhythms.size());
  float cx = 0;
  if (lastIndex_ >= 0 && lastIndex_ < static_cast<int32_t>(s->CubePos.size())) cx = s->CubePos[static_cast<size_t>(lastIndex_)].x;
  if (jumpIdx_ >= 0 && jumpIdx_ < n) {
    landedIdx_ = jumpIdx_;
    landedClick_ = click;
    // The audio position of this landing's beat: where a revive starts the song again.
    s->Landed(std::max(0.f, s->jumpRhythms[static_cast<size_t>(jumpIdx_)]->time / 1000.f - s->audio_delay_time));
  }

  if (go->name() == "Head") {
    jumpFromLong_ = false;
    time_ = s->mintime;
    if (click) {
      if (ChangeColor::Instance) ChangeColor::Instance->ActivateClimax(click->climaxEffect);
      click->Step();
    }
    if (go->transform()->parent()) lb::DOLocalMoveZ(go->transform()->parent(), -0.73f, 0.05f);
    manager_ = go->GetComponentInParent<LongCubeManager>(true);
    if (manager_) manager_->SetRoll();
    if (!(nowCollider_ && nowCollider_->gameObject()->name().find("Body") != std::string::npos)) nowCollider_ = other;
    if (click) Grade(click, cx);
    if (LevelSettings::IsVibration()) LevelSettings::Vibrate();
    return;
  }

  nowCollider_ = other;
  const bool heavy = click->type == "HeavySlider";
  JumpToNextFrom(jumpIdx_ >= 0 && jumpIdx_ < n ? std::optional<double>(s->jumpRhythms[static_cast<size_t>(jumpIdx_)]->time / 1000.0)
                                             : std::nullopt);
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
  manager_ = nullptr;
  SetLastClickOn(click);
  lastPosY_ = click->TrackY();
}

bool Ball::LandOnTouchedTile() {
  auto* self = dynamic_cast<lb::SphereCollider*>(parts_.collider.Get());
  Sliders* s = Sliders::sliders;
  if (!self || !s || !s->top) return false;
  const bool target = jumpIdx_ >= 0 && jumpIdx_ < static_cast<int32_t>(s->CubePos.size());
  const float targetY = target ? s->CubePos[static_cast<size_t>(jumpIdx_)].y : 0.f;
  const lb::Vector3 ball = self->worldCenter();
  // A tile the ball stands in, or else the target's own tile if the ball is over it: at the
  // beat the track had it right under the ball, though a slow frame has carried it on since.
  lb::Collider* best = nullptr;
  float bestGap = 1e9f;
  for (ClickOn* click : s->top->GetComponentsInChildren<ClickOn>()) {
    auto* c = click->GetComponent<lb::Collider>();
    if (!c || !IsLanding(c)) continue;
    const lb::Aabb box = c->bounds();
    const float gap = std::fabs(box.center.x - ball.x);
    const bool touching = lb::Physics::AreTouching(self, c);
    const bool under = target && std::fabs(click->TrackY() - targetY) < 0.01f && gap <= box.extents.x + self->worldRadius();
    if ((touching || under) && gap < bestGap) {
      bestGap = gap;
      best = c;
    }
  }
  if (!best) return false;
  Land(best);
  return true;
}

void Ball::Grade(ClickOn* click, float cx) {
  PointCount* pc = PointCount::pointCount;
  const bool perfect = std::fabs(parts_.parentts->localPosition().x - cx) < 1;
  if (perfect) click->On();
  if (pc) pc->addPoint(perfect ? 10 : 5, perfect ? "perfect" : "great", true);
  // Entries at the landing's own time are landed with it: one grade, and each of them
  // scores at that grade, so a perfect run still reaches the map's highest score.
  Sliders* s = Sliders::sliders;
  const int32_t n = static_cast<int32_t>(s->jumpRhythms.size());
  sameTimePoints_ = 0;
  if (lastIndex_ < 0 || lastIndex_ >= n) return;
  const float at = s->jumpRhythms[static_cast<size_t>(lastIndex_)]->time;
  for (int32_t i = lastIndex_ + 1; i < n && s->jumpRhythms[static_cast<size_t>(i)]->time - at <= 1.f; ++i)
    if (!Skipped(s->jumpRhythms, i)) sameTimePoints_ += perfect ? 10 : 5;
  if (pc && sameTimePoints_) pc->addPoint(sameTimePoints_, "", false);
}

void Ball::OnTriggerExit(lb::Collider* other) {
  if (!other || !nowCollider_ || nowCollider_.Get() != other) return;
  if (Sliders::sliders && Sliders::sliders->if_miss) return;
  ClickOn* click = other->gameObject()->GetComponent<ClickOn>();
  if (click && click->ifRoll) {
    canTouch_ = true;
    StartMissCheck();
  }
}

void Ball::StartMissCheck() {
  if (missCheck_.IsRunning()) return;
  missCheck_ = StartCoroutine(DelayedAction());
}

lb::Routine Ball::DelayedAction() {
  Sliders* s = Sliders::sliders;
  if (finished_ || !s) co_return;
  const long long seen = lb::Time::frameCount();
  co_await lb::WaitForSeconds{0.01f};
  // Decided by the contacts, not by how long a frame is: at least one physics step must
  // have looked at the ball where it came down, however few steps a frame holds.
  while (fixedFrame_ <= seen) co_await lb::WaitForFixedUpdate{};
  if (finished_ || s->if_miss) co_return;
  if (landingOpen_) {
    // The hop is down without a landing: a tile the ball already stood in is its landing.
    if (pastApex_ && !hopActive_ && LandOnTouchedTile()) co_return;
    if (hopActive_) co_return;  // a floor brushed before the hop is down
  } else if (!canTouch_) {
    co_return;  // a landing, or the next part of a held long tile, came in time
  }
  const bool newPlayer = LevelSettings::IsNewPlayer();
  ++misses_;
  if (!newPlayer) s->LoseLife();

  missTw_.Kill(true);
  missTw_ = lb::Tweens::NewSequence();
  if (planeCollider_) {
    auto tints = planeCollider_->gameObject()->GetComponentsInChildren<Tinted>();
    if (!tints.empty()) {
      Tinted* mesh = tints.back();
      lb::Ref<Tinted> meshRef(mesh);
      const std::string texture = mesh->texture();
      mesh->SetTexture(missTex_);
      missTw_.Insert(0, lb::DOFade(mesh, 0.65f, 0.2f));
      missTw_.Insert(0.2f, lb::DOFade(mesh, 0.f, 0.5f).OnComplete([meshRef, texture] {
        if (meshRef) meshRef->SetTexture(texture);
      }));
    }
  }
  for (auto& light : parts_.missSideLights) {
    if (!light) continue;
    light->SetAlpha(0);
    missTw_.Insert(0, lb::DOFade(light.Get(), 0.85f, 0.2f));
    missTw_.Insert(0.2f, lb::DOFade(light.Get(), 0.f, 0.5f));
  }

  if (s->life > 0 && !newPlayer) {
    canTouch_ = false;
    landingOpen_ = false;
    manager_ = nowCollider_ ? nowCollider_->gameObject()->GetComponentInParent<LongCubeManager>(true) : nullptr;
    if (!GetNextStepPos() && manager_) manager_->LongCubeMiss(false);
    co_return;
  }

  s->StopRun();
  if (nowCollider_)
    if (auto* click = nowCollider_->gameObject()->GetComponent<ClickOn>()) click->tw.Kill(true);
  tweener1_.Kill();
  tweener2_.Kill();
  hopActive_ = false;
  landingOpen_ = false;
  if (parts_.Particle) parts_.Particle->SetActive(false);
  if (parts_.ballTs) parts_.ballTs->SetLocalRotation(lb::Quaternion::Identity());
  moving_ = false;
  if (nowCollider_)
    if (auto* m = nowCollider_->gameObject()->GetComponentInParent<LongCubeManager>(true)) m->LongCubeMiss(true);
  if (parts_.carrierSprite) {
    lb::Ref<Tinted> mesh = parts_.ballMesh;
    Tinted* sprite = parts_.carrierSprite.Get();
    lb::Ref<Tinted> spriteRef(sprite);
    lb::DOFade(sprite, 0.f, 0.3f).SetLoops(8, lb::LoopType::Yoyo).OnUpdate([spriteRef, mesh] {
      if (spriteRef && mesh) mesh->SetVisible(spriteRef->color().a > 0.1f);
    });
  }

  co_await lb::WaitForSeconds{1.5f};
  s->Miss(1, "", nullptr);
  if (parts_.collider) parts_.collider->SetEnabled(false);
}

void Ball::Revive() {
  Sliders* s = Sliders::sliders;
  // Back to the last tile landed on, which lastIndex no longer names once a hop after a
  // miss or a contact after the landing has moved it on.
  const int32_t landed = landedIdx_ >= 0 && landedIdx_ < static_cast<int32_t>(s->CubePos.size()) ? landedIdx_ : -1;
  lb::Vector3 p{};
  if (landed >= 0) p = s->CubePos[static_cast<size_t>(landed)];
  lb::Vector3 c = parts_.parentts->localPosition();
  c.x = p.x;
  c.z = TouchHeight;
  parts_.parentts->SetLocalPosition(c);
  parts_.parentts->SetLocalScale({1.59f, 1.59f, 1.59f});
  if (s->top) {
    lb::Vector3 t = s->top->localPosition();
    t.y = -p.y;
    s->top->SetLocalPosition(t);
  }
  // The clock and the song go back to that landing's beat; the track stands on it.
  const double beat = landed >= 0 ? s->jumpRhythms[static_cast<size_t>(landed)]->time / 1000.0 : 0.0;
  s->RewindTo(beat, std::max(0.f, static_cast<float>(beat) - (landed >= 0 ? s->audio_delay_time : 0.f)));
  trackClock_ = beat;
  if (DragControl::Instance) DragControl::Instance->SetCamera();
  if (!LevelSettings::IsNewPlayer()) revive_ = true;
  lastIndex_ = jumpIdx_ = landed;
  hopActive_ = false;
  landingOpen_ = false;
  ClickOn* again = landed >= 0 ? landedClick_.Get() : nullptr;
  LongCubeManager* m = again && again->gameObject()->name() == "Head" ? again->GetComponentInParent<LongCubeManager>(true) : nullptr;
  if (m) {
    m->SetLongTime(0, 0);
    lastClickOn_ = nullptr;
  } else if (lastClickOn_) {
    lastClickOn_->Init();
  }
  if (PointCount* pc = PointCount::pointCount) {
    pc->LosePoint();
    if (sameTimePoints_) pc->addPoint(-sameTimePoints_, "", false);
  }
  sameTimePoints_ = 0;
  canTouch_ = false;
}

void Ball::LandAgain() {
  ClickOn* again = landedIdx_ >= 0 ? landedClick_.Get() : nullptr;
  lb::Collider* c = again && again->gameObject()->activeInHierarchy() ? again->GetComponent<lb::Collider>() : nullptr;
  if (c) {
    Land(c);
  } else {
    JumpToNext();
  }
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
