#pragma once
// Storage of every tween: fixed-size blocks so that a tween's address never moves while
// callbacks start new ones. Private to engine/tween.
#include "engine/core/object.h"
#include "engine/tween/tween.h"

#include <functional>
#include <memory>
#include <vector>

namespace lb::tween_detail {

// What a tween writes. Transform kinds write the transform directly (no callback per frame).
enum class Prop : uint8_t {
  None, Custom, Position, LocalPosition, LocalScale, Rotation, LocalRotation, LocalRotateAdd,
  LocalEuler, AnchoredPosition, SizeDelta,
};

constexpr uint32_t kNone = ~0u;

struct SeqItem {
  float start = 0;
  float full = 0;             // the part's length with its delay and loops
  uint32_t child = kNone;     // kNone: a callback
  std::function<void()> callback;
};

struct Data {
  uint32_t generation = 1;
  bool alive = false;
  bool playing = true;
  bool started = false;
  bool finished = false;
  bool isSequence = false;
  bool unscaled = false;
  bool relative = false;
  bool speedBased = false;
  bool locked = false;
  bool roundToInt = false;
  bool hasTarget = false;
  Ease ease = Ease::OutQuad;
  LoopType loopType = LoopType::Restart;
  Prop prop = Prop::None;
  uint8_t dims = 1;
  uint8_t mask = 0xF;          // which components are written
  int loops = 1;
  int loopsDone = 0;
  long long bornFrame = -2;
  float delay = 0, delayLeft = 0, duration = 0, loopPos = 0;
  float from[4] = {}, to[4] = {}, change[4] = {};
  Ref<Object> target;
  const Object* key = nullptr;
  const Object* owner = nullptr;
  std::function<void(float*)> get;
  std::function<void(const float*)> set;
  std::function<void()> onStart, onUpdate, onStep, onComplete, onKill;
  uint32_t parent = kNone;
  std::vector<SeqItem> items;
  float seqPos = -1;           // sequence: where its parts were last placed (-1: before the start)
  float lastStart = 0;         // sequence: start of the part added last
  float childT = -1;           // part of a sequence: its place on its own timeline
};

// Creates a tween of a property (not yet started). target may be null (no liveness check).
TweenId Create(Prop prop, uint8_t dims, Object* target, const Object* owner, const float* to, float duration);
Data* Lookup(TweenId id);

}  // namespace lb::tween_detail
