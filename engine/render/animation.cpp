/*
 * Evaluates keyframe curves and writes the results to a tree of game objects, with two players to
 * drive the clips. A clip finds each target by its path below the root and sets one property per
 * binding. Animation keeps a set of named states, each with its own time, while Animator has one
 * current state and moves on by conditions or exit times. In both, Update advances the time, fires
 * the events passed when moving forward, and then samples the pose.
 */
#include "engine/render/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/rect_transform.h"
#include "engine/core/time.h"

namespace lb {

float AnimationCurve::Evaluate(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const Key& a = keys[i - 1];
      const Key& b = keys[i];
      float span = b.time - a.time;
      return span <= 0 ? b.value : a.value + (b.value - a.value) * (t - a.time) / span;
    }
  }
  return keys.back().value;
}

std::shared_ptr<AnimationClip> AnimationClip::Create(std::string name, float length, WrapMode wrap) {
  auto c = std::make_shared<AnimationClip>();
  c->name = std::move(name);
  c->length = length;
  c->wrapMode = wrap;
  return c;
}

AnimationClip& AnimationClip::Add(std::string path, AnimatedProperty p, AnimationCurve c) {
  bindings.push_back({std::move(path), p, std::move(c)});
  return *this;
}

AnimationClip& AnimationClip::AddCustom(std::string path, std::function<void(GameObject*, float)> setter, AnimationCurve c) {
  custom.push_back({std::move(path), std::move(setter), std::move(c)});
  return *this;
}

namespace {
GameObject* Target(GameObject* root, const std::string& path) {
  // An empty path means the root itself. A path that finds nothing gives null, and Sample skips
  // that entry.
  if (path.empty()) return root;
  Transform* t = root->transform()->Find(path);
  return t ? t->gameObject() : nullptr;
}

// Clip time for a playback time under a wrap mode.
float Wrapped(float t, float length, WrapMode mode) {
  if (length <= 0) return 0;
  switch (mode) {
    // floor rounds down for negative times too, so backward play wraps correctly: with length 2, t
    // = -0.5 gives 1.5.
    case WrapMode::Loop: return t - std::floor(t / length) * length;
    case WrapMode::PingPong: {
      // One cycle is there and back, twice the length. With length 2, t = 3 lies on the way back
      // and gives 4 - 3 = 1.
      float p = t - std::floor(t / (2 * length)) * 2 * length;
      return p <= length ? p : 2 * length - p;
    }
    default: return Mathf::Clamp(t, 0.f, length);
  }
}
}  // namespace

void AnimationClip::Sample(GameObject* root, float t) const {
  if (!root) return;
  for (const Binding& b : bindings) {
    GameObject* go = Target(root, b.path);
    if (!go) continue;
    Transform* tr = go->transform();
    float v = b.curve.Evaluate(t);
    // Read again for each binding, so an X and a Y curve on the same object build on each other's
    // result instead of undoing it.
    Vector3 p = tr->localPosition(), s = tr->localScale();
    switch (b.property) {
      case AnimatedProperty::LocalPositionX: p.x = v; tr->SetLocalPosition(p); break;
      case AnimatedProperty::LocalPositionY: p.y = v; tr->SetLocalPosition(p); break;
      case AnimatedProperty::LocalPositionZ: p.z = v; tr->SetLocalPosition(p); break;
      case AnimatedProperty::LocalScaleX: s.x = v; tr->SetLocalScale(s); break;
      case AnimatedProperty::LocalScaleY: s.y = v; tr->SetLocalScale(s); break;
      case AnimatedProperty::LocalScaleZ: s.z = v; tr->SetLocalScale(s); break;
      case AnimatedProperty::LocalScale: tr->SetLocalScale({v, v, v}); break;
      case AnimatedProperty::LocalEulerZ: {
        Vector3 e = tr->localEulerAngles();
        tr->SetLocalEulerAngles({e.x, e.y, v});
        break;
      }
      case AnimatedProperty::AnchoredPositionX:
      case AnimatedProperty::AnchoredPositionY:
        // Only a RectTransform has an anchored position; on a plain transform the binding does
        // nothing.
        if (auto* rt = dynamic_cast<RectTransform*>(tr)) {
          Vector2 a = rt->anchoredPosition();
          (b.property == AnimatedProperty::AnchoredPositionX ? a.x : a.y) = v;
          rt->SetAnchoredPosition(a);
        }
        break;
      case AnimatedProperty::Active: go->SetActive(v >= 0.5f); break;
    }
  }
  // Custom setters run after the bindings, so they see the values just written and can replace
  // them.
  for (const Custom& c : custom)
    if (GameObject* go = Target(root, c.path); go && c.setter) c.setter(go, c.curve.Evaluate(t));
}

// The interval excludes `from` and includes `to`, so an event on a frame boundary fires once: one
// at 0.5 fires for 0.4 to 0.5, not again for 0.5 to 0.6.
void AnimationClip::FireEvents(float from, float to) const {
  for (const Event& e : events)
    if (e.time > from && e.time <= to && e.fn) e.fn();
}

// ---- legacy player ----

void Animation::AddClip(std::shared_ptr<AnimationClip> c, const std::string& name) {
  if (!c) return;
  for (auto& s : states_)
    if (s->name == name) {
      // Replacing a clip keeps the state object, with its time and enabled flag, so pointers
      // handed out by operator[] stay valid.
      s->clip = c;
      s->wrapMode = c->wrapMode;
      return;
    }
  auto s = std::make_unique<AnimationState>();
  s->name = name;
  s->clip = std::move(c);
  s->wrapMode = s->clip->wrapMode;
  states_.push_back(std::move(s));
}

// Registers the default clip on demand, so it can be played before Start has run. A state already
// added under that name is left alone.
AnimationState* Animation::operator[](const std::string& name) {
  if (clip && name == clip->name && std::none_of(states_.begin(), states_.end(), [&](auto& s) { return s->name == name; }))
    AddClip(clip, clip->name);
  for (auto& s : states_)
    if (s->name == name) return s.get();
  return nullptr;
}

bool Animation::Play() {
  if (!clip) return false;
  return Play(clip->name);
}

bool Animation::Play(const std::string& name) {
  AnimationState* st = (*this)[name];
  if (!st) {
    Log::Warning("Animation: {0} has no clip named {1}", gameObject()->name(), name);
    return false;
  }
  // Other running states are stopped and rewound. If the requested state is already running it
  // keeps its time, so playing it again does not restart it.
  for (auto& s : states_)
    if (s.get() != st && s->enabled) {
      s->enabled = false;
      s->time = 0;
    }
  if (!st->enabled && st->speed < 0 && st->time <= 0) st->time = st->length();  // backwards starts at the end
  st->enabled = true;
  // Shows the pose at once instead of waiting for the next Update.
  st->clip->Sample(gameObject(), Wrapped(st->time, st->length(), st->wrapMode));
  return true;
}

// Objects keep the pose they were last given, since nothing is sampled here.
void Animation::Stop() {
  for (auto& s : states_) {
    s->enabled = false;
    s->time = 0;
  }
}

void Animation::Stop(const std::string& name) {
  if (AnimationState* s = (*this)[name]) {
    s->enabled = false;
    s->time = 0;
  }
}

void Animation::Rewind(const std::string& name) {
  if (AnimationState* s = (*this)[name]) s->time = 0;
}

bool Animation::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](auto& s) { return s->enabled; });
}

bool Animation::IsPlaying(const std::string& name) const {
  return std::any_of(states_.begin(), states_.end(), [&](auto& s) { return s->name == name && s->enabled; });
}

// Applies the poses of running states at their present times, without advancing them or firing
// events.
void Animation::Sample() {
  for (auto& s : states_)
    if (s->enabled) s->clip->Sample(gameObject(), Wrapped(s->time, s->length(), s->wrapMode));
}

void Animation::Start() {
  if (clip) AddClip(clip, clip->name);
  if (playAutomatically && clip) Play();
}

void Animation::Update() {
  float dt = useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  for (auto& s : states_) {
    if (!s->enabled) continue;
    float before = s->time;
    s->time += dt * s->speed;
    // Comes before the end check below, so events near the end still fire in the last step: from
    // 0.9 to 1.1 passes one at 1.0. Backward play fires none.
    if (s->speed > 0) s->clip->FireEvents(before, s->time);
    float len = s->length();
    bool once = s->wrapMode == WrapMode::Once;
    // Either end can finish the clip, depending on direction. States with another wrap mode stay
    // enabled until stopped.
    if (once && (s->time >= len || s->time < 0)) {
      // A clip that plays once ends on its last pose, then stops and rewinds.
      s->clip->Sample(gameObject(), s->time >= len ? len : 0);
      s->enabled = false;
      s->time = 0;
      continue;
    }
    s->clip->Sample(gameObject(), Wrapped(s->time, len, s->wrapMode));
  }
}

// ---- animator ----

void Animator::AddState(const std::string& name, std::shared_ptr<AnimationClip> clip, float stateSpeed, const std::string& speedParameter, bool loop) {
  // The first state added is the one entered by default.
  states_.push_back({name, std::move(clip), stateSpeed, speedParameter, loop});
}

// Order matters, as Update takes the first match. An empty condition leaves only the exit time to
// trigger the transition; a negative exit time leaves only the condition.
void Animator::AddTransition(const std::string& from, const std::string& to, const std::string& condition, float exitTime) {
  transitions_.push_back({from, to, condition, exitTime});
}

bool Animator::HasState(const std::string& name) const {
  return std::any_of(states_.begin(), states_.end(), [&](const State& s) { return s.name == name; });
}

const Animator::State* Animator::Current() const {
  for (const State& s : states_)
    if (s.name == current_) return &s;
  return nullptr;
}

float Animator::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.f : it->second;
}
bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}
int Animator::GetInteger(const std::string& name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}

// A state speed of 1.5 with its parameter at 2 gives 3. The animator's own speed is not included;
// callers multiply it in.
float Animator::EffectiveSpeed(const State& s) const {
  float k = s.speed;
  // A speed parameter that was never set leaves the state at its own speed.
  if (!s.speedParameter.empty())
    if (auto it = floats_.find(s.speedParameter); it != floats_.end()) k *= it->second;
  return k;
}

// Converts a fraction of the clip to seconds: 0.25 of a 4-second clip is 1. A state without a clip
// starts at 0.
void Animator::Enter(const std::string& name, float normalizedTime) {
  current_ = name;
  const State* s = Current();
  float len = s && s->clip ? s->clip->length : 0;
  time_ = normalizedTime * len;
}

void Animator::Play(const std::string& state, int, float normalizedTime) {
  if (!HasState(state)) {
    Log::Warning("Animator: {0} has no state {1}", gameObject()->name(), state);
    return;
  }
  // A hugely negative value counts as no time given. Then a state that is already current carries
  // on, while an explicit time restarts it from there.
  bool given = normalizedTime > -1e29f;
  if (state != current_ || given) Enter(state, given ? normalizedTime : 0.f);
  if (const State* s = Current(); s && s->clip) {
    float len = s->clip->length;
    s->clip->Sample(gameObject(), s->loop ? Wrapped(time_, len, WrapMode::Loop) : Mathf::Clamp(time_, 0.f, len));
  }
}

void Animator::Rebind() {
  // With no current state, the next OnEnable or Update enters the first one. Parameters and
  // triggers are kept.
  current_.clear();
  time_ = 0;
}

void Animator::OnEnable() {
  // Only an empty state is filled in, so disabling and enabling again resumes where playback was.
  if (current_.empty() && !states_.empty()) Enter(states_.front().name, 0);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
  AnimatorStateInfo info;
  const State* s = Current();
  if (!s) return info;
  info.name = s->name;
  info.length = s->clip ? s->clip->length : 0;
  info.speed = EffectiveSpeed(*s) * speed;
  info.loop = s->loop;
  // Not wrapped for loops: 5 seconds into a 2-second clip gives 2.5, meaning two full rounds and a
  // half.
  info.normalizedTime = info.length > 0 ? time_ / info.length : 0;
  return info;
}

void Animator::Update() {
  Update(updateMode == UpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void Animator::Update(float dt) {
  if (states_.empty()) return;
  if (current_.empty()) Enter(states_.front().name, 0);
  for (const Transition& t : transitions_) {
    // An empty `from` matches whatever state is current.
    if (!t.from.empty() && t.from != current_) continue;
    if (t.condition.empty()) continue;
    bool trig = triggers_.count(t.condition) > 0, flag = GetBool(t.condition);
    if (trig || flag) {
      // A trigger is used up by the transition it starts, and stays set until one does. A bool is
      // left unchanged.
      if (trig) triggers_.erase(t.condition);
      Enter(t.to, 0);
      break;
    }
  }
  const State* s = Current();
  if (!s || !s->clip) return;
  float len = s->clip->length;
  float before = time_;
  time_ += dt * speed * EffectiveSpeed(*s);
  if (time_ > before) s->clip->FireEvents(s->loop ? Wrapped(before, len, WrapMode::Loop) : before, s->loop ? Wrapped(time_, len, WrapMode::Loop) : time_);
  if (!s->loop && time_ < 0) time_ = 0;  // a state played backwards rests at its start
  for (const Transition& t : transitions_) {
    // Unlike the loop above, this one needs `from` to name the current state.
    if (t.exitTime < 0 || (t.from != current_)) continue;
    // An exit time of 0.9 on a 2-second clip leaves at 1.8 seconds. Time is not clamped at the
    // clip's end, so values above 1 wait beyond it.
    if (len > 0 && time_ / len >= t.exitTime) {
      Enter(t.to, 0);
      // State and length must be fetched again, or the sample below would pose the objects from
      // the clip just left.
      s = Current();
      if (!s || !s->clip) return;
      len = s->clip->length;
      break;
    }
  }
  // A state that does not loop holds its last pose once its time has passed the end.
  s->clip->Sample(gameObject(), s->loop ? Wrapped(time_, len, WrapMode::Loop) : Mathf::Clamp(time_, 0.f, len));
}

}  // namespace lb
