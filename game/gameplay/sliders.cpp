#include "game/gameplay/sliders.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/rect_transform.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/tween/shortcuts.h"
#include "game/core/object_pool.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/change_color.h"
#include "game/gameplay/json_read.h"
#include "game/gameplay/point_count.h"
#include "game/gameplay/level_panels.h"
#include "game/gameplay/tiles.h"
#include "game/music/sound_manager.h"
#include "game/sdk/rl_ads_manager.h"

Sliders* Sliders::sliders = nullptr;

std::function<bool()> LevelSettings::IsVibration = [] { return true; };
std::function<bool()> LevelSettings::IsNewPlayer = [] { return false; };
std::function<float()> LevelSettings::Sensitive = [] { return 30.f; };
std::function<void()> LevelSettings::Vibrate = [] {};

void GameFinish::Add(int key, std::function<void()> fn) {
  for (auto& h : handlers_)
    if (h.first == key) return;
  handlers_.emplace_back(key, std::move(fn));
}

void GameFinish::Remove(int key) {
  std::erase_if(handlers_, [key](const auto& h) { return h.first == key; });
}

void GameFinish::Invoke() {
  auto handlers = handlers_;  // handlers may unregister while running
  for (auto& h : handlers) h.second();
}

namespace {

// A pooled object comes back somewhere else: its volumes must not sweep the jump.
void Place(lb::GameObject* go, lb::Vector3 local) {
  go->transform()->SetLocalPosition(local);
  for (auto* c : go->GetComponentsInChildren<lb::Collider>(true)) c->Teleported();
}

}  // namespace

void Sliders::Awake() {
  sliders = this;
  sound = SoundManager::Instance();
  audio = sound ? sound->MusicPlayer() : nullptr;
}

void Sliders::OnDestroy() {
  if (sliders == this) sliders = nullptr;
}

void Sliders::Start() {
  life = 3;
  sliderWidth = sliderHeight = 6;
  if (BackgroundCanvas) {
    width = BackgroundCanvas->rect().width;
    height = BackgroundCanvas->rect().height;
  }
  MakeLanePoints();
  // What is heard is the mixed position less the device's latency, reported a block at a time.
  levelClock.offset = lb::Audio::OutputLatency();
  levelClock.sourceStep = lb::Audio::OutputLatency() / 2;
}

std::optional<double> Sliders::MusicLevelTime() const {
  if (!audio || !audio->clip() || !audio->isPlaying()) return std::nullopt;
  return static_cast<double>(musicTime ? musicTime() : audio->time()) + audio_delay_time;
}

void Sliders::MakeLanePoints() {
  raceLine.clear();
  for (auto& marker : posList)
    if (marker) raceLine.push_back({marker->position().x, height * 0.5f + sliderWidth, -1});
}

void Sliders::setJson(const std::string& json) {
  JsonRead reader;
  reader.ParseENJsonToObj(json);
  RhythmList parsed = BeatMap::TrialCut(reader.rhythms, orderNumber);
  if (parsed.empty()) throw BeatMapError(-1, "no entry left to play");
  rhythms = std::move(parsed);
  for (const auto& r : rhythms)
    if (!BeatMap::IsLongEnd(r->pressKey)) jumpRhythms.push_back(r);
  nowRhythm = rhythms.front();
  lastRhythm = rhythms.back();
}

void Sliders::CalCulateMaxPoint(const RhythmList& list) {
  if (starLine) starLine->max_total_point = BeatMap::MaxTotalPoint(list, min_speed, mintime, sliderHeight);
}

void Sliders::setClip(lb::AudioClipPtr clip) {
  level_use_clip = std::move(clip);
  // The home screen's music until play starts.
  if (sound) sound->AudioPlay(level_use_clip, true);
}

void Sliders::PrepareLevel() {
  mintime = minTimeCount(rhythms) / 1000.f;
  nowRhythm = rhythms.front();
  lastRhythm = rhythms.back();
  newPlayerBacktime = sliderWidth / (sliderWidth / mintime);
  min_speed = 2 * sliderWidth / mintime;
  if (starLine) starLine->Init();
  CalCulateMaxPoint(rhythms);
  ifCreatingCoin = true;
  time = lastRhythm->time / 1000.f;
  StartCoroutine(CreatingCoin());
}

void Sliders::Sleep(std::deque<std::pair<lb::Ref<lb::GameObject>, float>>& queue, lb::GameObject* go, float y) {
  if (!SetDormant) return;
  const float travelled = top ? -top->localPosition().y : 0.f;
  if (y - travelled <= wakeDistance) return;
  SetDormant(go, true);
  queue.emplace_back(go, y);
}

void Sliders::WakeNear() {
  const float travelled = top ? -top->localPosition().y : 0.f;
  for (auto* queue : {&sleepingTiles_, &sleepingCoins_}) {
    while (!queue->empty() && queue->front().second - travelled <= wakeDistance) {
      if (lb::GameObject* go = queue->front().first.Get()) SetDormant(go, false);
      queue->pop_front();
    }
  }
}

void Sliders::Update() {
  WakeNear();
  if (!StartPlay) return;
  levelClock.Advance(lb::Time::deltaTime(), MusicLevelTime());
  level_time += lb::Time::deltaTime();
  if (createIdx >= 0 && createIdx < static_cast<int32_t>(rhythms.size()) &&
      initMinTime >= std::fabs(rhythms[static_cast<size_t>(createIdx)]->time / 1000.f - AudioTime()))
    CreatingSliders(rhythms);
}

void Sliders::CreatingSliders(const RhythmList& list) {
  const RhythmPtr entry = list[static_cast<size_t>(createIdx)];
  const float gap = (entry->time - nowRhythm->time) / 1000.f;
  if (createIdx == 0) ifMintime = false;
  else if (std::fabs(timeBetween) < 0.001f) ifMintime = ifLight;
  else ifMintime = std::fabs(gap - timeBetween) <= 1.f && ifLight;
  timeBetween = gap;
  nowRhythm = entry;

  const std::string& key = entry->pressKey;
  if (key == PressKey::Heavy) {
    ifLight = false;
    CreatingHeavy(false);
  } else if (key == PressKey::SPheavy) {
    ifLight = false;
    CreatingHeavy(true);
  } else if (key == PressKey::StartHigh) {
    if_high = true;
    CubePos.push_back({1, 1, 1});
  } else if (key == PressKey::EndHigh) {
    if_high = false;
    CubePos.push_back({1, 1, 1});
  } else if (BeatMap::IsLongStart(key)) {
    ifLight = false;
    const char* endKey = key == PressKey::Tag01 ? PressKey::Tag02 : PressKey::Tag04;
    float end = entry->time;
    for (size_t j = static_cast<size_t>(createIdx); j < list.size(); ++j)
      if (list[j]->pressKey == endKey) {
        end = list[j]->time;
        break;
      }
    CreatingLong(end);
  } else if (key == PressKey::Light) {
    CreatingLight(ifMintime);
  } else if (!BeatMap::IsKnownKind(key) && !BeatMap::IsLongEnd(key)) {
    // Unknown kinds build nothing, but the ball still counts them as a landing target;
    // keep CubePos in step with jumpRhythms so later landings are judged on their tiles.
    CubePos.push_back({1, 1, 1});
  }
  ++createIdx;
}

lb::GameObject* Sliders::TakeTile(const char* key, const Prefab& prefab, ClickOn** clickOn) {
  lb::GameObject* go = ObjectPool::Instance()->GetInPool(key);
  if (!go) {
    go = prefab ? prefab(top.Get()) : lb::GameObject::Create(key, top.Get());
    go->SetName(key);
  }
  ClickOn* c = go->GetComponentInChildren<ClickOn>(true);
  if (c && c->needToChangeParent) {
    go->transform()->SetParent(top.Get(), false);
    c->needToChangeParent = false;
  }
  *clickOn = c;
  ++tiles_built;
  return go;
}

void Sliders::CreatingLight(bool ifMinTime) {
  if (ifMinTime) ++LightCount;
  lb::Vector3 p;
  if (LightCount > 3) {
    LightCount = 0;
    p = CalculatePos();
  } else if (ifMinTime && lastIndex >= 0 && lastIndex < static_cast<int32_t>(raceLine.size())) {
    p = raceLine[static_cast<size_t>(lastIndex)];
  } else {
    p = CalculatePos();
  }
  ClickOn* click = nullptr;
  lb::GameObject* go = TakeTile("LightSlider", lightPrefab, &click);
  if (click) {
    click->type = "LightSlider";
    if (lastIndex >= 0 && lastIndex < static_cast<int32_t>(Planes.size())) click->plane = Planes[static_cast<size_t>(lastIndex)];
    click->Init();
  }
  go->SetActive(true);
  const float y = min_speed * nowRhythm->time / 1000.f;
  CubePos.push_back({p.x, y, p.z});
  Place(go, {p.x, y - 3, p.z});
  Sleep(sleepingTiles_, go, y);
  slider = go;
  ifLight = true;
}

void Sliders::CreatingHeavy(bool changeColor) {
  LightCount = 0;
  ClickOn* click = nullptr;
  lb::GameObject* go = TakeTile("HeavySlider", heavyPrefab, &click);
  const lb::Vector3 own = go->transform()->localPosition();
  if (click) {
    // Before any lane was chosen, the heavy tile lights the lane it lies over.
    int lane = lastIndex;
    if (lane < 0) {
      float best = 1e9f;
      for (size_t i = 0; i < raceLine.size(); ++i)
        if (std::fabs(raceLine[i].x - own.x) < best) {
          best = std::fabs(raceLine[i].x - own.x);
          lane = static_cast<int>(i);
        }
    }
    if (lane >= 0 && lane < static_cast<int32_t>(Planes.size())) click->plane = Planes[static_cast<size_t>(lane)];
    click->changeColor = changeColor;
    click->type = "HeavySlider";
    click->Init();
  }
  go->SetActive(true);
  const float y = min_speed * nowRhythm->time / 1000.f;
  CubePos.push_back({own.x, y, own.z});
  Place(go, {own.x, y - 3, own.z});
  Sleep(sleepingTiles_, go, y);
  slider = go;
  raceLineIndex = lb::Random::Range(1, 3);
}

void Sliders::CreatingLong(float next) {
  const float dur = (next - nowRhythm->time) / 1000.f;
  const float length = min_speed * dur - 1.5f * sliderHeight;
  if (length / 6 - 2 <= 1.5f) {
    CreatingLight(ifMintime);
    return;
  }
  const lb::Vector3 p = CalculatePos();
  LightCount = 0;
  ClickOn* unused = nullptr;
  lb::GameObject* go = TakeTile("LongSlider", longPrefab, &unused);
  go->SetActive(true);
  auto* manager = go->GetComponent<LongCubeManager>();
  if (manager) {
    if (manager->clickOn && lastIndex >= 0 && lastIndex < static_cast<int32_t>(Planes.size()))
      manager->clickOn->plane = Planes[static_cast<size_t>(lastIndex)];
    if (manager->TailClickOn) {
      manager->TailClickOn->type = "LongSlider";
      if (manager->TailClickOn->needToChangeParent) {
        go->transform()->SetParent(top.Get(), false);
        manager->TailClickOn->needToChangeParent = false;
      }
    }
  }
  const float y = min_speed * nowRhythm->time / 1000.f;
  CubePos.push_back({p.x, y, p.z});
  Place(go, {p.x, y - 3, p.z});
  slider = go;
  if (manager) manager->SetLongTime(dur, length);
  Sleep(sleepingTiles_, go, y);
}

lb::Vector3 Sliders::CalculatePos() {
  const int L = raceLineIndex;
  const lb::Vector3 point = L >= 0 && L < static_cast<int>(raceLine.size()) ? raceLine[static_cast<size_t>(L)] : lb::Vector3{0, 0, -1};
  int N;
  if (L <= 0) {
    switchLessRL = switchLessLR = 0;
    N = 1;
  } else if (L >= 3) {
    switchLessRL = switchLessLR = 0;
    N = 2;
  } else if (L == 1) {
    N = lb::Random::Range(-0.5f, 1.f) < 0 ? 0 : 2;
  } else {
    N = lb::Random::Range(-1.f, 0.5f) < 0 ? 1 : 3;
  }
  switchLessRL = N == L + 1 ? switchLessRL + 1 : 0;
  switchLessLR = N == L - 1 ? switchLessLR + 1 : 0;
  if (switchLessRL >= 3 && N == L + 1) {
    N = L - 1;
    switchLessRL = 0;
  }
  if (switchLessLR >= 3 && N == L - 1) {
    N = L + 1;
    switchLessLR = 0;
  }
  lastIndex = L;
  raceLineIndex = N > 3 ? 2 : N < 0 ? 1 : N;
  return point;
}

lb::Routine Sliders::CreatingCoin() {
  float row = min_speed * time + 100;
  bool first = true;
  for (int r = 0; r < 10; ++r) {
    for (size_t lane = 0; lane < 4 && lane < raceLine.size(); ++lane) {
      lb::GameObject* go = ObjectPool::Instance()->GetInPool("金币(Clone)");
      if (go) {
        go->transform()->SetParent(coin.Get(), false);
        go->SetActive(true);
      } else {
        go = coinPrefab ? coinPrefab(coin.Get()) : lb::GameObject::Create("金币(Clone)", coin.Get());
        go->SetName("金币(Clone)");
      }
      Place(go, {raceLine[lane].x, row, -3});
      Sleep(sleepingCoins_, go, row);
      if (first) {
        CoinPosY = row;
        first = false;
      }
      CoinPosLast = row;
      co_await lb::WaitForFixedUpdate{};
    }
    row += 6;
  }
  switchLessLR = switchLessRL = 0;
  raceLineIndex = 2;
  CoinPosLast += 18;
  ifCreatingCoin = false;
}

void Sliders::ChangeColor() {
  ChangeColorSq.Kill(true);
  ChangeColorSq = lb::Tweens::NewSequence();
  if (Ball::Instance && Ball::Instance->lastClickOn && Ball::Instance->lastClickOn->tw.IsActive())
    Ball::Instance->lastClickOn->tw.Kill(true);
  if (Planes.empty() || !Planes[0]) return;
  lb::Color c = Planes[0]->color();
  c.a = 0.45f;
  for (size_t i = 0; i < Planes.size(); ++i) {
    if (i < Planeshead.size() && Planeshead[i]) Planeshead[i]->SetActive(true);
    Tinted* plane = Planes[i].Get();
    if (!plane) continue;
    plane->SetColor(c);
    lb::Vector3 lp = plane->transform()->localPosition();
    lp.z = 11;
    plane->transform()->SetLocalPosition(lp);
    lb::Ref<Tinted> planeRef(plane);
    lb::Ref<lb::GameObject> head(i < Planeshead.size() ? Planeshead[i] : lb::Ref<lb::GameObject>());
    ChangeColorSq.Insert(0, lb::DOLocalMoveZ(plane->transform(), 0, mintime).SetEase(lb::Ease::OutQuad).OnComplete([planeRef, head] {
      if (planeRef) planeRef->SetAlpha(0);
      if (head) head->SetActive(false);
    }));
  }
}

void Sliders::OnPlaying(float continueTime) {
  if (level_over) return;
  if (!level_use_clip || !nowRhythm) {
    // A start request while the song is missing only loads it; the player drags again.
    if (reloadSong) reloadSong();
    return;
  }
  if_miss = false;
  if (audio) audio->SetPitch(1);
  if (!audio || !audio->clip()) {
    audio_delay_time = 2;
    levelClock.Reset(0);
    levelClock.Start();
    delayPlay_.Stop();
    delayPlay_ = StartCoroutine(DelayPlay(0));
    return;
  }
  if (StartPlay && audio->time() > 0) {
    if (IfStopByNewplayer) audio->SetTime(std::max(0.f, audio->time() - newPlayerBacktime));
    else audio->SetTime(backtime);
  } else if (StartPlay && continueTime > -1) {
    audio->SetTime(continueTime);
  } else if (!StartPlay) {
    audio->Pause();
    StartPlay = true;
    audio->SetTime(0);
    levelClock.Reset(0);
    if (PointCount::pointCount) {
      PointCount::pointCount->SetImage();
      PointCount::pointCount->SetSpeed();
    }
  }
  IfStopByNewplayer = false;
  levelClock.Start();
  delayPlay_.Stop();
  delayPlay_ = StartCoroutine(DelayPlay(audio->time()));
  Ball* ball = Ball::Instance;
  if (!ball) return;
  if (ball->collider) ball->collider->SetEnabled(true);
  ball->MoveBallY(min_speed * lastRhythm->time / 1000.f, min_speed, [this] { CoinRun(); }, true);
  if (!if_continue) {
    ball->canTouch = false;
    ball->JumpToNext();
  } else {
    ball->LandAgain();
  }
  if_continue = false;
}

lb::Routine Sliders::DelayPlay(float begin_time) {
  // The song starts where the track is: after the lead-in on the first play (and on a
  // resume before anything was landed), at once on a resume from a landing's beat.
  if (StartPlay) {
    co_await lb::WaitUntil{[this] { return levelClock.time() + 1e-6 >= audio_delay_time; }};
    begin_time = std::max(0.f, static_cast<float>(levelClock.time() + levelClock.offset) - audio_delay_time);
  } else {
    co_await lb::WaitForSeconds{audio_delay_time};
  }
  const bool first = firstTime;
  firstTime = false;
  if (!sound) co_return;
  if (first) StartCoroutine(sound->FadeOut());
  sound->AudioClipBenginTime(level_use_clip, begin_time, false);
}

void Sliders::StopRun() {
  if (sound) sound->AudioPause();
  levelClock.Stop();
  delayPlay_.Stop();
}

void Sliders::LoseLife() {
  if (life >= 1) {
    --life;
    if (life < static_cast<int32_t>(lifeItems.size()) && lifeItems[static_cast<size_t>(life)])
      lifeItems[static_cast<size_t>(life)]->SetColor({0, 0, 0, 0.3f});
  }
}

void Sliders::Miss(int, const std::string&, std::function<void()>) {
  if (onRunStopped) {
    onRunStopped();
    return;
  }
  Ball* ball = Ball::Instance;
  if (ball && ball->revive) {
    LoseLevel();  // the one revive of the level is spent
  } else if (LevelSettings::IsNewPlayer()) {
    // A new player never sees the revive offer: every stop is revived at once.
    Continue();
    if (ball) ball->Revive();
  } else if (misspanel) {
    OpenReviveOffer();
  } else {
    LoseLevel();  // a scene without the offer has nothing to revive with
  }
}

void Sliders::OpenReviveOffer() {
  misspanel->transform()->SetLocalScale({0.9f, 0.9f, 0});
  misspanel->SetActive(true);
  lb::DOScale(misspanel->transform(), 1.f, 0.1f).SetEase(lb::Ease::Linear);
  if_success = false;
  if (playSound) playSound("复活倒计时", 0.5f);
}

void Sliders::ReviveButton() {
  if (!misspanel || !misspanel->activeSelf()) return;
  RLAdsManager::Instance()->DoEventMultiple("UE", {"button", "广告复活", "view_show", "复活"});
  if (countDown) countDown->speed = 0;
  if (ad) {
    ad->ShowPanel("sliders");
  } else {
    misspanel->SetActive(false);
    Continue();
    if (Ball::Instance) Ball::Instance->Revive();
  }
}

void Sliders::LoseLevel() { EndLevel(false); }

void Sliders::Continue() {
  if_continue = true;
  if_miss = false;
  life = 1;
  if (!lifeItems.empty() && lifeItems[0]) lifeItems[0]->SetColor({1, 1, 1, 1});
}

void Sliders::CoinRun() {
  if (!Ball::Instance) return;
  if (coincount) coincount->gameObject()->SetActive(true);
  RLAdsManager::Instance()->DoEventMultiple("level", {"level_seat", "reward_start", "level_name", musicName});
  Ball::Instance->MoveBallY(CoinPosLast, 45, [this] { EndLevel(true); }, false);
}

void Sliders::EndLevel(bool won) {
  if (level_over) return;
  level_over = true;
  auto flights = std::move(coinFlights);
  for (auto& f : flights) f.Complete();
  FinishEventHandler.Invoke();
  if (won) {
    // The coins of the level join the player's total as the coin field ends.
    CoinStarManager* totals = CoinStarManager::Instance();
    if (PointCount::pointCount) totals->SetCoinNum(totals->CoinNum() + PointCount::pointCount->coin);
    RLAdsManager::Instance()->DoEventMultiple("level", {"level_seat", "reward_end", "level_name", musicName});
  }
  if (onLevelEnd) onLevelEnd(won);
}

void Sliders::SetBgLine(std::vector<lb::RectTransform*> lines, float screenHeight) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i]) continue;
    lb::Vector2 p = lines[i]->anchoredPosition();
    p.x = sliderWidth * static_cast<float>(i + 1);
    lines[i]->SetAnchoredPosition(p);
    lines[i]->SetSizeDelta({lines[i]->sizeDelta().x, screenHeight});
  }
}

void Sliders::setPivot(lb::RectTransform* rectTransform, float pivoty) {
  if (!rectTransform) return;
  const lb::Vector2 size = rectTransform->rect().size();
  const lb::Vector2 pivot = rectTransform->pivot();
  const lb::Vector2 delta{0, pivoty - pivot.y};
  const lb::Vector3 scale = rectTransform->localScale();
  const lb::Vector3 shift = rectTransform->localRotation() * lb::Vector3{delta.x * size.x * scale.x, delta.y * size.y * scale.y, 0};
  rectTransform->SetPivot({pivot.x, pivoty});
  rectTransform->SetAnchoredPosition(rectTransform->anchoredPosition() + lb::Vector2{shift.x, shift.y});
}

const char* Sliders::CalculateFps(float fps) {
  if (fps < 10) return "less_than10";
  if (fps < 20) return "fps_10_20";
  if (fps < 30) return "fps_20_30";
  if (fps < 40) return "fps_30_40";
  if (fps < 50) return "fps_40_50";
  if (fps < 60) return "fps_50_60";
  return "More_than60";
}

float NearestRaceLane(const Sliders& s, float x) {
  float lane = s.raceLine[0].x;
  for (const auto& p : s.raceLine)
    if (std::fabs(p.x - x) < std::fabs(lane - x)) lane = p.x;
  return lane;
}
