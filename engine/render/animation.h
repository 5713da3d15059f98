#pragma once
// Keyframed animation: clips of curves on an object's transform (or any float through a
// setter), played by name by the legacy Animation player or as states of an Animator whose
// parameters (a "speed" that may run a state backwards) steer it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace lb {

class GameObject;

struct AnimationCurve {
  struct Key { float time, value; };
  std::vector<Key> keys;  // sorted by time; linear in between, held past the ends
  float Evaluate(float t) const;
  static AnimationCurve Linear(float t0, float v0, float t1, float v1) { return {{{t0, v0}, {t1, v1}}}; }
  static AnimationCurve Constant(float v) { return {{{0, v}}}; }
};

enum class WrapMode { Once, Loop, PingPong, ClampForever };

enum class AnimatedProperty {
  LocalPositionX, LocalPositionY, LocalPositionZ,
  LocalScaleX, LocalScaleY, LocalScaleZ, LocalScale,  // LocalScale: all three at once
  LocalEulerZ, AnchoredPositionX, AnchoredPositionY, Active
};

class AnimationClip {
public:
  std::string name;
  float length = 1.f;
  WrapMode wrapMode = WrapMode::Once;

  struct Binding { std::string path; AnimatedProperty property; AnimationCurve curve; };
  struct Custom { std::string path; std::function<void(GameObject*, float)> setter; AnimationCurve curve; };
  struct Event { float time; std::function<void()> fn; };
  std::vector<Binding> bindings;  // path "" is the animated object itself, "a/b" a child
  std::vector<Custom> custom;     // anything else: an image's alpha, a colour channel
  std::vector<Event> events;      // fired when playback passes their time (forwards)

  static std::shared_ptr<AnimationClip> Create(std::string name, float length, WrapMode wrap = WrapMode::Once);
  AnimationClip& Add(std::string path, AnimatedProperty p, AnimationCurve c);
  AnimationClip& AddCustom(std::string path, std::function<void(GameObject*, float)> setter, AnimationCurve c);
  // Applies every curve at clip time t (seconds) to root and its children.
  void Sample(GameObject* root, float t) const;
  void FireEvents(float from, float to) const;
};

// One clip slot of the legacy player.
class AnimationState {
public:
  std::string name;
  std::shared_ptr<AnimationClip> clip;
  float speed = 1.f;
  float time = 0.f;
  bool enabled = false;  // playing
  WrapMode wrapMode = WrapMode::Once;
  float length() const { return clip ? clip->length : 0.f; }
  float normalizedTime() const { return length() > 0 ? time / length() : 0.f; }
  void SetNormalizedTime(float n) { time = n * length(); }
};

class Animation : public Component {
public:
  std::shared_ptr<AnimationClip> clip;  // the default clip
  bool playAutomatically = true;
  bool useUnscaledTime = false;

  void AddClip(std::shared_ptr<AnimationClip> c, const std::string& name);
  int GetClipCount() const { return static_cast<int>(states_.size()); }
  bool Play();
  bool Play(const std::string& name);
  void Stop();
  void Stop(const std::string& name);
  void Rewind(const std::string& name);
  bool isPlaying() const;
  bool IsPlaying(const std::string& name) const;
  // The state of a clip by name, or null.
  AnimationState* operator[](const std::string& name);
  void Sample();

  void Start() override;
  void Update() override;

private:
  std::vector<std::unique_ptr<AnimationState>> states_;
};

struct AnimatorStateInfo {
  std::string name;
  float normalizedTime = 0;  // runs past 1 for a finished state that does not loop
  float length = 0;
  float speed = 1;
  bool loop = false;
  bool IsName(const std::string& n) const { return n == name; }
};

class Animator : public Component {
public:
  enum class UpdateMode { Normal, UnscaledTime };
  float speed = 1.f;
  UpdateMode updateMode = UpdateMode::Normal;

  // The first state added is the default state. A state's speed is multiplied by the
  // parameter named speedParameter (when given), as the game's "speed" parameter does.
  void AddState(const std::string& name, std::shared_ptr<AnimationClip> clip, float stateSpeed = 1.f,
                const std::string& speedParameter = "speed", bool loop = false);
  // Moves to `to` when the trigger (or a true bool parameter) of that name is set while in `from`
  // (from "" means any state); with exitTime >= 0 it also moves once `from` reaches it.
  void AddTransition(const std::string& from, const std::string& to, const std::string& condition, float exitTime = -1);
  bool HasState(const std::string& name) const;

  // Plays a state; a normalizedTime given (0 = start, 1 = end) restarts it there.
  void Play(const std::string& state, int layer = -1, float normalizedTime = -1e30f);
  void Rebind();
  void SetFloat(const std::string& name, float v) { floats_[name] = v; }
  float GetFloat(const std::string& name) const;
  void SetBool(const std::string& name, bool v) { bools_[name] = v; }
  bool GetBool(const std::string& name) const;
  void SetInteger(const std::string& name, int v) { ints_[name] = v; }
  int GetInteger(const std::string& name) const;
  void SetTrigger(const std::string& name) { triggers_[name] = true; }
  void ResetTrigger(const std::string& name) { triggers_.erase(name); }
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;

  // Advances by dt seconds and applies the pose (the engine calls it every frame).
  void Update(float dt);
  void Update() override;
  void OnEnable() override;

private:
  struct State { std::string name; std::shared_ptr<AnimationClip> clip; float speed; std::string speedParameter; bool loop; };
  struct Transition { std::string from, to, condition; float exitTime; };
  const State* Current() const;
  float EffectiveSpeed(const State& s) const;
  void Enter(const std::string& name, float normalizedTime);
  std::vector<State> states_;
  std::vector<Transition> transitions_;
  std::map<std::string, float> floats_;
  std::map<std::string, bool> bools_;
  std::map<std::string, int> ints_;
  std::map<std::string, bool> triggers_;
  std::string current_;
  float time_ = 0;  // seconds into the current state's clip
};

}  // namespace lb
