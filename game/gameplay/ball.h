#pragma once
// The ball: hops from landing to landing, graded by contact; drag steering; a curve utility.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/static_reset.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/input/event_system.h"
#include "engine/tween/tween.h"
#include "game/core/asset_names.h"
#include "game/gameplay/view_slots.h"

namespace lb {
class Collider;
}
class ClickOn;
class LongCubeManager;

class Ball : public lb::Component {
public:
  static inline lb::InstancePtr<Ball> Instance;
  static constexpr float TouchHeight = -2.8f;

  // The scene objects the ball works with, handed over once by the level scene.
  struct Parts {
    lb::Ref<lb::Transform> parentts;   // the carrier
    lb::Ref<lb::Transform> ballTs;     // the ball itself (rolls)
    lb::Ref<lb::Transform> Camera;
    lb::Ref<lb::Component> collider;   // the ball's trigger volume
    lb::Ref<lb::GameObject> Particle;  // the trail
    std::vector<lb::Ref<Tinted>> missSideLights;
    lb::Ref<Tinted> carrierSprite;     // blinks after a stop
    lb::Ref<Tinted> ballMesh;
  };
  void SetParts(Parts parts);

  // Read-only views of the ball's state; only the ball's own operations change it.
  const lb::Ref<lb::Transform>& parentts = parts_.parentts;
  const lb::Ref<lb::Transform>& ballTs = parts_.ballTs;
  const lb::Ref<lb::Transform>& Camera = parts_.Camera;
  const lb::Ref<lb::Component>& collider = parts_.collider;
  const lb::Ref<lb::GameObject>& Particle = parts_.Particle;
  const std::vector<lb::Ref<Tinted>>& missSideLights = parts_.missSideLights;
  const std::string& missTex = missTex_;
  const lb::Ref<Tinted>& carrierSprite = parts_.carrierSprite;
  const lb::Ref<Tinted>& ballMesh = parts_.ballMesh;

  const int32_t& jumpIdx = jumpIdx_;
  const int32_t& lastIndex = lastIndex_;
  const int32_t& lastStep = lastStep_;
  const bool& canTouch = canTouch_;
  const bool& finished = finished_;
  const bool& revive = revive_;
  const bool& jumpFromLong = jumpFromLong_;
  const lb::Ref<lb::Component>& nowCollider = nowCollider_;
  const lb::Ref<lb::Component>& planeCollider = planeCollider_;
  const lb::Ref<ClickOn>& lastClickOn = lastClickOn_;
  const lb::Ref<LongCubeManager>& manager = manager_;
  const float& time = time_;
  const float& jumpPos = jumpPos_;
  const int32_t& countTime = countTime_;
  const float& lastPosY = lastPosY_;
  const lb::Sequence& missTw = missTw_;
  // tweener1 drives the track from the level clock for as long as the run lasts; killing it
  // stops the track. tweener2 is the roll.
  const lb::Tween& tweener1 = tweener1_;
  const lb::Tween& tweener2 = tweener2_;
  const bool& moving = moving_;
  const bool& calTime = calTime_;
  // The target of the hop under way, for measuring how well landings keep to the beat.
  const int32_t& hopTarget = hopTarget_;
  // Largest |audio position - entry's file time| when a hop ends, in ms.
  const float& max_landing_error_ms = max_landing_error_ms_;
  const int32_t& hops_landed = hops_landed_;
  const int32_t& misses = misses_;
  // Called when a hop ends at touch height (the level reports on it).
  void SetOnHopLanded(std::function<void(int32_t target)> f) { onHopLanded_ = std::move(f); }

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerEnter(lb::Collider* other) override;
  void OnTriggerExit(lb::Collider* other) override;

  // Starts the hop to the next landing; no floor contact counts until its apex.
  void JumpToNext();
  // The tile the ball has last landed on or held to its tail; the one before goes back to
  // the pool once the tile is no longer under the ball.
  void SetLastClickOn(ClickOn* click);
  bool GetNextStepPos();
  void MoveBallY(float endValue, float speed, std::function<void()> afterAction, bool needPlayTw2);
  void Revive();
  // Resumes play after a revive: lands again on the tile it was put back on (the landing's
  // grade comes back) and so starts the next hop on the beat; with nothing landed yet, the
  // first hop.
  void LandAgain();
  lb::Routine DelayedAction();
  // Starts the miss check unless one is already waiting (one miss costs one life).
  void StartMissCheck();

  // The level clock's time the track was last placed for.
  double trackClock() const { return trackClock_; }

private:
  // The track run: from a distance at a clock time, at a speed, up to an end.
  struct TrackRun {
    float from = 0;
    double since = 0;
    float speed = 0;
    float to = 0;
    std::function<void()> after;
  };
  void Hop(std::optional<double> beat = std::nullopt);
  void JumpToNextFrom(std::optional<double> beat);
  float TrackDistanceAt(double clock) const;
  // Places the track and the hop for the level clock's time (every frame while running).
  void FollowClock();
  void PoseHop(double now);
  bool IsLanding(lb::Collider* other) const;
  void Land(lb::Collider* other);
  // A hop that ended over a tile whose volume the ball was already inside lands on it.
  bool LandOnTouchedTile();
  void Grade(ClickOn* click, float cx);
  void EndHopMeasure();
  void SkipSameTime(float fromMs);
  Parts parts_;
  std::string missTex_ = asset_names::kMiss;
  int32_t jumpIdx_ = -1;
  int32_t lastIndex_ = -1;
  int32_t lastStep_ = -1;
  bool canTouch_ = true;
  bool finished_ = false;
  bool revive_ = false;
  bool jumpFromLong_ = false;
  lb::Ref<lb::Component> nowCollider_;
  lb::Ref<lb::Component> planeCollider_;
  lb::Ref<ClickOn> lastClickOn_;
  lb::Ref<LongCubeManager> manager_;
  float time_ = 0;
  float jumpPos_ = 0;
  int32_t countTime_ = 0;
  float lastPosY_ = 0;
  lb::Sequence missTw_;
  lb::Tween tweener1_, tweener2_;
  bool moving_ = false;
  bool calTime_ = false;
  int32_t hopTarget_ = -1;
  float max_landing_error_ms_ = 0;
  int32_t hops_landed_ = 0;
  int32_t misses_ = 0;
  std::function<void(int32_t target)> onHopLanded_;
  lb::RoutineHandle missCheck_;
  TrackRun run_;
  double trackClock_ = 0;
  // The hop under way, on the level clock; one landing per hop, after its apex.
  bool hopActive_ = false;
  bool pastApex_ = false;
  bool landingOpen_ = false;
  double hopStart_ = 0;
  float hopZ0_ = TouchHeight, hopScale0_ = 1.59f, hopApex_ = -7, hopRise_ = 0;
  // The last landing: where a revive puts the ball back and what it lands on again.
  int32_t landedIdx_ = -1;
  lb::Ref<ClickOn> landedClick_;
  long long fixedFrame_ = -1;
  // What the last landing's same-time entries scored with it (a revive takes it back).
  int32_t sameTimePoints_ = 0;
};

struct PointerDrag {
  lb::Vector2 delta;  // screen pixels
};

class DragControl : public lb::Component, public lb::IDragHandler {
public:
  static inline lb::InstancePtr<DragControl> Instance;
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
  // "Beizer" as the design spells it: segmentNum points of the quadratic Bezier curve, the
  // start point left out.
  std::vector<lb::Vector3> GetBeizerList(lb::Vector3 startPoint, lb::Vector3 controlPoint, lb::Vector3 endPoint) const;
  // Named cubic by the design, but a quadratic curve: three points, (1-t)^2 p0 + 2(1-t)t p1 + t^2 p2.
  static lb::Vector3 CalculateCubicBezierPoint(float t, lb::Vector3 p0, lb::Vector3 p1, lb::Vector3 p2);
};
