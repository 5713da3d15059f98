#pragma once
// The level director's track builder: turns beat-map entries into tiles one at a time,
// chooses each tile's lane (the lane chooser), and flashes the lanes when a colour-changing
// heavy tile is landed on. Sliders owns one and forwards the design's operations to it;
// its state is read through Sliders' read-only names (CubePos, raceLineIndex, ...).
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "game/gameplay/rhythm.h"

class Sliders;
class ClickOn;

// A template: makes one new instance under parent (the scene content provides them).
using Prefab = std::function<lb::GameObject*(lb::Transform* parent)>;

// Places a pooled object somewhere new without its volumes sweeping the jump.
void PlaceTeleported(lb::GameObject* go, lb::Vector3 local);

class TrackBuilder {
public:
  explicit TrackBuilder(Sliders& s) : s_(s) {}

  void MakeLanePoints();
  void CreatingSliders(const RhythmList& list);
  void CreatingLight(bool ifMinTime);
  void CreatingHeavy(bool changeColor);
  void CreatingLong(float next);
  lb::Vector3 CalculatePos();
  // The lane flash of a colour-changing landing, and its end (any landing ends it).
  void ChangeColor();
  void StopLaneFlash() { ChangeColorSq.Kill(true); }
  // The next tile is built from the first entry again.
  void Restart(RhythmPtr first) { nowRhythm = std::move(first); }
  // After the coin field: the lane chooser starts again from lane 2.
  void ResetLaneChooser();
  // Tiles and coins far down the track stay dormant until the track brings them near.
  void SleepCoin(lb::GameObject* go, float y) { Sleep(sleepingCoins_, go, y); }
  void WakeNear();

private:
  friend class Sliders;
  using Sleepers = std::deque<std::pair<lb::Ref<lb::GameObject>, float>>;
  lb::GameObject* TakeTile(const char* key, const Prefab& prefab, ClickOn** clickOn);
  void Sleep(Sleepers& queue, lb::GameObject* go, float y);
  // Puts a built tile at its entry's distance over the lane point and records where the ball
  // lands on it (the tile itself stands 3 short of that); returns the distance.
  float PlaceOnTrack(lb::GameObject* go, lb::Vector3 lane);

  Sliders& s_;
  std::vector<lb::Vector3> raceLine;
  int32_t raceLineIndex = 2;
  int32_t lastIndex = -1;
  int32_t switchLessRL = 0, switchLessLR = 0;
  std::vector<lb::Vector3> CubePos;
  int32_t createIdx = 0;
  RhythmPtr nowRhythm;
  float timeBetween = 0;
  bool ifLight = false;
  bool ifMintime = false;
  int32_t LightCount = 0;
  bool if_high = false;
  lb::Ref<lb::GameObject> slider;
  lb::Sequence ChangeColorSq;
  int32_t tiles_built = 0;
  Sleepers sleepingTiles_, sleepingCoins_;
};
