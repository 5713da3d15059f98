#pragma once
// What the ball lands on and collects: tile hit components, long tiles, coins.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/tween/tween.h"
#include "game/gameplay/view_slots.h"

namespace lb {
class Collider;
}

class ClickOn : public lb::Component {
public:
  std::string type;
  lb::Ref<Tinted> plane;
  lb::Ref<EffectSlot> stepParticle;
  std::vector<lb::Ref<EffectSlot>> particles;
  bool changeColor = false;
  bool climaxEffect = false;
  bool ifRoll = false;
  lb::Tween tw;
  bool ReadyToPutInPool = false;
  bool needToChangeParent = false;
  lb::Ref<lb::GameObject> Parent;
  // The tile's own colour (its alpha drops after a landing).
  lb::Ref<Tinted> tint;
  // Marks the tile as off screen; the visibility system calls OnBecameInvisible.
  bool visible = true;

  void Awake() override;
  void OnEnable() override;
  void OnBecameInvisible() override;
  void OnBecameVisible() override { visible = true; }

  void Init();
  void Step();
  void On();
  void PutInPool();
  void PutAllInPool();
  // The track distance of this tile's landing point.
  float TrackY() const;

private:
  lb::Routine WaitAndPark();
  lb::RoutineHandle parking_;
};

class LongCubeManager : public lb::Component {
public:
  lb::Ref<lb::Transform> Head;
  lb::Ref<ClickOn> clickOn;
  lb::Ref<ClickOn> TailClickOn;
  std::vector<lb::Ref<lb::Transform>> Bodies;
  lb::Ref<lb::Transform> Tail;
  lb::Ref<lb::Transform> pressImg, pressMask;
  lb::Ref<Tinted> pressImgTint, pressMaskTint;
  std::vector<lb::Ref<lb::Transform>> effects;
  std::vector<lb::Ref<lb::Transform>> points;
  float distance = 1;
  float totalCount = 0;
  float timeuse = 0;
  float longsliderHeightuse = 0;
  lb::Tween tw;
  std::vector<lb::Ref<Tinted>> renderers;
  bool press = false;
  float timepassed = 0;
  float additionalDistance = 55.333332f;
  float posy = 0;
  int32_t LongcubePoints = 0;
  int32_t VibrateCount = 0;
  float height = 166;
  // Makes a body segment or beat marker beside the first one (scene content).
  std::function<lb::Transform*(lb::Transform* first)> cloneBody, clonePoint;

  bool ReadyToPutInPool() const;
  void SetReadyToPutInPool(bool v);

  void Update() override;
  void SetLongTime(float time, float longsliderHeight);
  void SetRoll();
  void SetTransparent();
  void LongCubeMiss(bool stopCoroutine);
  void PlayEffect();

private:
  lb::Routine Ticks();
  void PlaceTickEffect();
  void SetFill(float h);
};

class CoinClickOn : public lb::Component {
public:
  void OnEnable() override;
  void OnTriggerEnter(lb::Collider* other) override;
  void CoinEffect();
  void PutInPool();
};

class lilCoin : public lb::Component {
public:
  bool needToChangeParent = false;
  void OnEnable() override;
  void PutInPool();
  void PutAllInPool();
};
