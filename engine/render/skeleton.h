#pragma once
// A stand-in for a skeletal-animation runtime: it keeps what the game sets and reads (the
// animation by name, looping, time scale, skin, completion) and draws the skin's picture
// with a gentle pulse, which is all the game's grade characters need.
#include <map>
#include <memory>
#include <string>

#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/core/math.h"

namespace lb {

class SkeletonPlayer {
public:
  // Known animations and their lengths (art content; an unknown name plays for one second).
  void DefineAnimation(const std::string& name, float duration) { durations_[name] = duration; }
  void SetAnimation(const std::string& name, bool loop);
  const std::string& animationName() const { return animation_; }
  bool loop() const { return loop_; }
  float timeScale = 1.f;
  void SetSkin(const std::string& skin) { skin_ = skin; }
  const std::string& skinName() const { return skin_; }
  float trackTime() const { return time_; }
  float duration() const;
  bool isComplete() const { return !loop_ && time_ >= duration(); }
  // Advances; true when a one-shot animation finished during this step.
  bool Advance(float dt);
  // 0..1 through the current loop, for drawing.
  float phase() const;

private:
  std::map<std::string, float> durations_;
  std::string animation_, skin_;
  bool loop_ = true;
  float time_ = 0;
};

// The world-space form: draws the sprite of its current skin.
class SkeletonAnimation : public SpriteRenderer {
public:
  SkeletonPlayer state;
  std::map<std::string, std::shared_ptr<Sprite>> skins;  // picture per skin name
  // Setting the name plays it looping, as the editor field does.
  void SetAnimationName(const std::string& name) { state.SetAnimation(name, true); }
  const std::string& AnimationName() const { return state.animationName(); }
  void Update() override;
};

}  // namespace lb
