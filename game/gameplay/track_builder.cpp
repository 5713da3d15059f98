/*
 * Turns one beat-map entry per CreatingSliders call into a tile and remembers where the ball
 * should land on it. The entry's key picks a light, heavy or long tile; the lane comes from
 * CalculatePos or the previous tile, the distance from the entry's time. PlaceOnTrack appends each
 * landing point to CubePos, and entries that build nothing but still count as landings append a
 * placeholder. Far tiles sleep in a queue that WakeNear empties from the front, so entries must
 * come in time order. Restart has to supply nowRhythm before the first entry.
 */
#include "game/gameplay/track_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/tween/shortcuts.h"
#include "game/core/object_pool.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/sliders.h"
#include "game/gameplay/tiles.h"

void PlaceTeleported(lb::GameObject* go, lb::Vector3 local) {
  go->transform()->SetLocalPosition(local);
  for (auto* c : go->GetComponentsInChildren<lb::Collider>(true)) c->Teleported();
}

void TrackBuilder::ResetLaneChooser() {
  switchLessLR = switchLessRL = 0;
  raceLineIndex = 2;
}

// A missing marker adds no point, so later lanes move down one index. PlaceOnTrack takes only x
// and z from these points; y comes from the beat.
void TrackBuilder::MakeLanePoints() {
  raceLine.clear();
  for (auto& marker : s_.posList)
    if (marker) raceLine.push_back({marker->position().x, s_.height * 0.5f + s_.sliderWidth, -1});
}
void TrackBuilder::Sleep(Sleepers& queue, lb::GameObject* go, float y) {
  if (!s_.SetDormant) return;
  const float travelled = s_.top ? -s_.top->localPosition().y : 0.f;
  // With top at y = -120 and wakeDistance 100, a tile at 250 is still 130 away and sleeps; one at
  // 200 is 80 away and stays awake.
  if (y - travelled <= s_.wakeDistance) return;
  s_.SetDormant(go, true);
  queue.emplace_back(go, y);
}
// Stops at the first object still too far away, which is right only while each queue is in rising
// y. A destroyed object is just dropped.
void TrackBuilder::WakeNear() {
  const float travelled = s_.top ? -s_.top->localPosition().y : 0.f;
  for (auto* queue : {&sleepingTiles_, &sleepingCoins_}) {
    while (!queue->empty() && queue->front().second - travelled <= s_.wakeDistance) {
      if (lb::GameObject* go = queue->front().first.Get()) s_.SetDormant(go, false);
      queue->pop_front();
    }
  }
}
void TrackBuilder::CreatingSliders(const RhythmList& list) {
  const RhythmPtr entry = list[static_cast<size_t>(createIdx)];
  const float gap = (entry->time - nowRhythm->time) / 1000.f;
  // ifMintime lets a light tile stay in the last lane: the tile before must be light and this gap
  // within 1 s of the previous one. Gaps of 0.4 s and then 0.6 s pass; 0.4 s and then 2 s do not.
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
    // With no end entry found, the duration stays 0 and CreatingLong falls back to a light tile.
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
lb::GameObject* TrackBuilder::TakeTile(const char* key, const Prefab& prefab, ClickOn** clickOn) {
  lb::GameObject* go = ObjectPool::Instance()->GetInPool(key);
  if (!go) {
    go = prefab ? prefab(s_.top.Get()) : lb::GameObject::Create(key, s_.top.Get());
    go->SetName(key);
  }
  ClickOn* c = go->GetComponentInChildren<ClickOn>(true);
  if (c && c->needToChangeParent) {
    go->transform()->SetParent(s_.top.Get(), false);
    c->needToChangeParent = false;
  }
  *clickOn = c;
  ++tiles_built;
  return go;
}
// A lane is repeated for at most three tiles after the one that chose it: LightCount 1, 2 and 3
// reuse lastIndex, then 4 resets the count and asks for a new lane.
void TrackBuilder::CreatingLight(bool ifMinTime) {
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
  lb::GameObject* go = TakeTile("LightSlider", s_.lightPrefab, &click);
  if (click) {
    click->type = "LightSlider";
    if (lastIndex >= 0 && lastIndex < static_cast<int32_t>(s_.Planes.size())) click->plane = s_.Planes[static_cast<size_t>(lastIndex)];
    click->Init();
  }
  go->SetActive(true);
  Sleep(sleepingTiles_, go, PlaceOnTrack(go, p));
  ifLight = true;
}
void TrackBuilder::CreatingHeavy(bool changeColor) {
  LightCount = 0;
  ClickOn* click = nullptr;
  lb::GameObject* go = TakeTile("HeavySlider", s_.heavyPrefab, &click);
  // The heavy tile keeps the x and z it came with, so they are read before PlaceOnTrack moves it.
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
    if (lane >= 0 && lane < static_cast<int32_t>(s_.Planes.size())) click->plane = s_.Planes[static_cast<size_t>(lane)];
    click->changeColor = changeColor;
    click->type = "HeavySlider";
    click->Init();
  }
  go->SetActive(true);
  Sleep(sleepingTiles_, go, PlaceOnTrack(go, own));
  raceLineIndex = lb::Random::Range(1, 3);
}
void TrackBuilder::CreatingLong(float next) {
  const float dur = (next - nowRhythm->time) / 1000.f;
  // Tiles of length 21 or less become light ones: at speed 60, sliderHeight 4 and 0.4 s the length
  // is 24 - 6 = 18, and 18 / 6 - 2 = 1 is too short; 0.5 s gives 24 and a long tile.
  const float length = s_.min_speed * dur - 1.5f * s_.sliderHeight;
  if (length / 6 - 2 <= 1.5f) {
    CreatingLight(ifMintime);
    return;
  }
  const lb::Vector3 p = CalculatePos();
  LightCount = 0;
  ClickOn* unused = nullptr;
  lb::GameObject* go = TakeTile("LongSlider", s_.longPrefab, &unused);
  go->SetActive(true);
  auto* manager = go->GetComponent<LongCubeManager>();
  if (manager) {
    if (manager->clickOn && lastIndex >= 0 && lastIndex < static_cast<int32_t>(s_.Planes.size()))
      manager->clickOn->plane = s_.Planes[static_cast<size_t>(lastIndex)];
    if (manager->TailClickOn) {
      manager->TailClickOn->type = "LongSlider";
      // TakeTile checks only the first ClickOn it finds, so the tail's request for a new parent is
      // handled here.
      if (manager->TailClickOn->needToChangeParent) {
        go->transform()->SetParent(s_.top.Get(), false);
        manager->TailClickOn->needToChangeParent = false;
      }
    }
  }
  const float y = PlaceOnTrack(go, p);
  if (manager) manager->SetLongTime(dur, length);
  Sleep(sleepingTiles_, go, y);
}
// At speed 50 an entry at 2400 ms lands at y = 120 and its tile stands at 117.
float TrackBuilder::PlaceOnTrack(lb::GameObject* go, lb::Vector3 lane) {
  const float y = s_.min_speed * nowRhythm->time / 1000.f;
  CubePos.push_back({lane.x, y, lane.z});
  PlaceTeleported(go, {lane.x, y - 3, lane.z});
  slider = go;
  return y;
}

// Returns the point of the current lane and then draws the next, one step up or down; lanes 0 and
// 3 can only turn inward. The third step in a row in one direction is turned back: 0, 1, 2 goes on
// to 1 instead of 3.
lb::Vector3 TrackBuilder::CalculatePos() {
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
void TrackBuilder::ChangeColor() {
  // Completing the old flash runs its callbacks, so its heads are hidden before the new one shows
  // them.
  ChangeColorSq.Kill(true);
  ChangeColorSq = lb::Tweens::NewSequence();
  if (Ball::Instance && Ball::Instance->lastClickOn && Ball::Instance->lastClickOn->tw.IsActive())
    Ball::Instance->lastClickOn->tw.Kill(true);
  if (s_.Planes.empty() || !s_.Planes[0]) return;
  lb::Color c = s_.Planes[0]->color();
  c.a = 0.45f;
  for (size_t i = 0; i < s_.Planes.size(); ++i) {
    if (i < s_.Planeshead.size() && s_.Planeshead[i]) s_.Planeshead[i]->SetActive(true);
    Tinted* plane = s_.Planes[i].Get();
    if (!plane) continue;
    plane->SetColor(c);
    lb::Vector3 lp = plane->transform()->localPosition();
    lp.z = 11;
    plane->transform()->SetLocalPosition(lp);
    lb::Ref<Tinted> planeRef(plane);
    lb::Ref<lb::GameObject> head(i < s_.Planeshead.size() ? s_.Planeshead[i] : lb::Ref<lb::GameObject>());
    ChangeColorSq.Insert(0, lb::DOLocalMoveZ(plane->transform(), 0, s_.mintime).SetEase(lb::Ease::OutQuad).OnComplete([planeRef, head] {
      if (planeRef) planeRef->SetAlpha(0);
      if (head) head->SetActive(false);
    }));
  }
}
