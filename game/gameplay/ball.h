#pragma once
// The ball: hops from landing to landing, graded by contact; drag steering; a curve utility.
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/input/event_system.h"
#include "engine/tween/tween.h"
#include "game/gameplay/view_slots.h"

namespace lb {
class Collider;
}
class ClickOn;
class LongCubeManager;

class Ball : public lb::Component {
public:
  static Ball* Instance;
  static constexpr float TouchHeight = -2.8f;

  // Scene references
  lb::Ref<lb::Transform> parentts;   // the carrier
  lb::Ref<lb::Transform> ballTs;     // the ball itself (rolls)
  lb::Ref<lb::Transform> Camera;
  lb::Ref<lb::Component> collider;   // the ball's trigger volume
  lb::Ref<lb::GameObject> Particle;  // the trail
  std::vector<lb::Ref<Tinted>> missSideLights;
  std::string missTex = "01.主场景/miss";
  lb::Ref<Tinted> carrierSprite;     // blinks after a stop
  lb::Ref<Tinted> ballMesh;

  int32_t jumpIdx = -1;
  int32_t lastIndex = -1;
  int32_t lastStep = -1;
  bool canTouch = true;
  bool finished = false;
  bool revive = false;
  bool jumpFromLong = false;
  lb::Ref<lb::Component> nowCollider;
  lb::Ref<lb::Component> planeCollider;
  lb::Ref<ClickOn> lastClickOn;
  lb::Ref<LongCubeManager> manager;
  float time = 0;
  float jumpPos = 0;
  int32_t countTime = 0;
  float lastPosY = 0;
  lb::Sequence missTw;
  lb::Tween tweener1, tweener2;
  lb::Sequence hopTw;
  bool moving = false;
  bool calTime = false;
  // The target of the hop under way, for measuring how well landings keep to the beat.
  int32_t hopTarget = -1;
  // Largest |audio position - entry's file time| when a hop ends, in ms.
  float max_landing_error_ms = 0;
  int32_t hops_landed = 0;
  int32_t misses = 0;
  // Called when a hop ends at touch height (the level reports on it).
  std::function<void(int32_t target)> onHopLanded;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void OnTriggerEnter(lb::Collider* other) override;
  void OnTriggerExit(lb::Collider* other) override;

  void JumpToNext();
  bool GetNextStepPos();
  void MoveBallY(float endValue, float speed, std::function<void()> afterAction, bool needPlayTw2);
  void Revive();
  lb::Routine DelayedAction();
  // Starts the miss check unless one is already waiting (one miss costs one life).
  void StartMissCheck();

private:
  void Hop();
  void Grade(ClickOn* click, float cx);
  void EndHopMeasure();
  lb::RoutineHandle missCheck_;
  long long trackFrame_ = -1;
};

struct PointerDrag {
  lb::Vector2 delta;  // screen pixels
};

class DragControl : public lb::Component, public lb::IDragHandler {
public:
  static DragControl* Instance;
  bool adjusting = false;
  lb::Ref<lb::Transform> ballTs;
  lb::Tween tw, tw2;
  float lastTargetX = 0;
  // Screen width in pixels used to turn a drag into lane units.
  float screenWidth = 1080;

  void Awake() override;
  void OnDestroy() override;
  void OnDrag(const PointerDrag& eventData);
  void OnDrag(lb::PointerEventData& e) override { OnDrag(PointerDrag{e.delta}); }
  void SetCamera();
};

class GetPointPath : public lb::Component {
public:
  int segmentNum = 10;
  std::map<std::string, std::vector<lb::Vector3>> paths;
  std::vector<lb::Vector3> GetBeizerList(lb::Vector3 startPoint, lb::Vector3 controlPoint, lb::Vector3 endPoint) const;
  static lb::Vector3 CalculateCubicBezierPoint(float t, lb::Vector3 p0, lb::Vector3 p1, lb::Vector3 p2);
};
