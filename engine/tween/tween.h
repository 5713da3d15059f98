#pragma once
// Tweens: animations of a value over time, kept in one pool and advanced once a frame at
// the tween point of the frame order. A Tween is a small handle; it reads as inactive
// once its animation has completed or been killed, so holding one is always safe.
//
//   lb::DOLocalMoveZ(t, 0.f, 0.3f).SetEase(lb::Ease::OutQuad).OnComplete([] { ... });
//   lb::Sequence s = lb::Tweens::NewSequence();
//   s.Append(lb::DOScale(t, 1.3f, 0.2f)).Join(lb::DOFade(img, 0.f, 0.2f)).AppendCallback(done);
#include "engine/core/math.h"
#include "engine/tween/ease.h"

#include <cstdint>
#include <functional>

namespace lb {

class Object;

enum class LoopType { Restart, Yoyo, Incremental };

struct TweenId {
  uint32_t index = ~0u;
  uint32_t generation = 0;
  bool operator==(const TweenId&) const = default;
};

namespace tween_detail {
bool IsActive(TweenId id);
bool IsPlaying(TweenId id);
float Duration(TweenId id, bool includeLoops);
float Elapsed(TweenId id, bool includeLoops);
int CompletedLoops(TweenId id);
void SetEase(TweenId id, Ease e);
void SetLoops(TweenId id, int loops, LoopType type);
void SetDelay(TweenId id, float seconds);
void SetUpdate(TweenId id, bool unscaled);
void SetRelative(TweenId id, bool relative);
void SetSpeedBased(TweenId id, bool speedBased);
void SetTarget(TweenId id, Object* target);
enum class Callback { Start, Update, StepComplete, Complete, Kill };
void SetCallback(TweenId id, Callback which, std::function<void()> fn);
void Kill(TweenId id, bool complete);
void Complete(TweenId id);
void Pause(TweenId id);
void Play(TweenId id);
void Restart(TweenId id);
}  // namespace tween_detail

// The controls shared by tweens and sequences; each setter answers the same handle so calls chain.
template <class Self>
class TweenControls {
public:
  TweenId id() const { return id_; }
  // False once completed or killed (or for an empty handle).
  bool IsActive() const { return tween_detail::IsActive(id_); }
  bool IsPlaying() const { return tween_detail::IsPlaying(id_); }
  float Duration(bool includeLoops = true) const { return tween_detail::Duration(id_, includeLoops); }
  float Elapsed(bool includeLoops = true) const { return tween_detail::Elapsed(id_, includeLoops); }
  int CompletedLoops() const { return tween_detail::CompletedLoops(id_); }

  Self SetEase(Ease e) const { tween_detail::SetEase(id_, e); return self(); }
  // loops -1 repeats forever; loops of a tween inside a sequence must be finite.
  Self SetLoops(int loops, LoopType type = LoopType::Restart) const { tween_detail::SetLoops(id_, loops, type); return self(); }
  Self SetDelay(float seconds) const { tween_detail::SetDelay(id_, seconds); return self(); }
  // true: advances by unscaled time, so it runs while the game is paused (time scale 0).
  Self SetUpdate(bool unscaledTime) const { tween_detail::SetUpdate(id_, unscaledTime); return self(); }
  // The end value is taken as an offset from the start value.
  Self SetRelative(bool relative = true) const { tween_detail::SetRelative(id_, relative); return self(); }
  // The duration is read as a speed in units (or degrees) per second.
  Self SetSpeedBased(bool speedBased = true) const { tween_detail::SetSpeedBased(id_, speedBased); return self(); }
  // The object that Tweens::Kill(target) finds this animation by.
  Self SetTarget(Object* target) const { tween_detail::SetTarget(id_, target); return self(); }

  Self OnStart(std::function<void()> fn) const { return On(tween_detail::Callback::Start, std::move(fn)); }
  Self OnUpdate(std::function<void()> fn) const { return On(tween_detail::Callback::Update, std::move(fn)); }
  Self OnStepComplete(std::function<void()> fn) const { return On(tween_detail::Callback::StepComplete, std::move(fn)); }
  Self OnComplete(std::function<void()> fn) const { return On(tween_detail::Callback::Complete, std::move(fn)); }
  Self OnKill(std::function<void()> fn) const { return On(tween_detail::Callback::Kill, std::move(fn)); }

  // complete: jump to the end first (and run OnComplete). Does nothing on an inactive handle.
  void Kill(bool complete = false) const { tween_detail::Kill(id_, complete); }
  void Complete() const { tween_detail::Complete(id_); }
  void Pause() const { tween_detail::Pause(id_); }
  void Play() const { tween_detail::Play(id_); }
  void Restart() const { tween_detail::Restart(id_); }

  bool operator==(const TweenControls& o) const { return id_ == o.id_; }

protected:
  TweenControls() = default;
  explicit TweenControls(TweenId id) : id_(id) {}
  TweenId id_;

private:
  Self self() const { return Self(id_); }
  Self On(tween_detail::Callback c, std::function<void()> fn) const {
    tween_detail::SetCallback(id_, c, std::move(fn));
    return self();
  }
};

class Tween : public TweenControls<Tween> {
public:
  Tween() = default;
  explicit Tween(TweenId id) : TweenControls(id) {}
};

// A timeline of tweens and callbacks. Its tweens are driven by it alone: control the
// sequence, not its parts. Parts can be added until the sequence first advances.
class Sequence : public TweenControls<Sequence> {
public:
  Sequence() = default;
  explicit Sequence(TweenId id) : TweenControls(id) {}
  operator Tween() const { return Tween(id_); }  // NOLINT: a sequence is a tween

  // At the end of the timeline.
  Sequence Append(Tween t) const;
  // At the start of the part added last, so the two run together.
  Sequence Join(Tween t) const;
  // At `atSeconds` from the start of the timeline.
  Sequence Insert(float atSeconds, Tween t) const;
  // At the start; everything else moves later by its length.
  Sequence Prepend(Tween t) const;
  Sequence AppendCallback(std::function<void()> fn) const;
  Sequence InsertCallback(float atSeconds, std::function<void()> fn) const;
  Sequence AppendInterval(float seconds) const;
  Sequence PrependInterval(float seconds) const;
};

class Tweens {
public:
  // Value tweens through a getter and a setter (the getter gives the start value when the tween starts).
  static Tween To(std::function<float()> get, std::function<void(float)> set, float to, float duration);
  static Tween To(std::function<int()> get, std::function<void(int)> set, int to, float duration);
  static Tween To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to, float duration);
  static Tween To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to, float duration);
  static Tween To(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration);
  // Does nothing for `duration` seconds, then completes: a timer with the tweens' controls.
  static Tween Delay(float duration);
  static Sequence NewSequence();

  // Every running animation whose target (or whose target's object) is `target`.
  // Answers how many were affected.
  static int Kill(const Object* target, bool complete = false);
  static int Complete(const Object* target);
  static int Pause(const Object* target);
  static int Play(const Object* target);
  static bool IsTweening(const Object* target);
  static int KillAll(bool complete = false);
  // Top-level animations alive now (parts of sequences are not counted).
  static int ActiveCount();
  // Grows the pool ahead of a busy scene so that starting tweens does not allocate.
  static void Reserve(int tweens);

  // One step of every animation; the engine calls it at the tween point of each frame.
  static void Update(float deltaTime, float unscaledDeltaTime);
};

}  // namespace lb
