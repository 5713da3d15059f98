#pragma once
// The canvas form of the skeletal-animation stand-in: the skin's picture (or a soft disc in
// the graphic's colour) breathing with the animation's time.
#include <map>
#include <memory>
#include <string>

#include "engine/render/skeleton.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_event.h"

namespace lb {

class SkeletonGraphic : public Graphic {
public:
  SkeletonPlayer state;
  std::map<std::string, std::shared_ptr<Sprite>> skins;
  UIEvent<const std::string&> Complete;  // a one-shot animation ended
  void SetAnimationName(const std::string& name) { state.SetAnimation(name, true); }
  const std::string& AnimationName() const { return state.animationName(); }
  void Update() override;
  void Populate(VertexHelper& vh, float pixelScale) override;
};

}  // namespace lb
