#pragma once
// Drop shadows and outlines under a graphic's own shapes (text over busy art stays readable).
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace lb {

class Shadow : public Component {
public:
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{1, -1};  // canvas units
  bool useGraphicAlpha = true;    // fades with the graphic
  // Offsets at which the shape is repeated in effectColor, beneath the graphic.
  virtual std::vector<Vector2> Offsets() const { return {effectDistance}; }
};

class Outline : public Shadow {
public:
  std::vector<Vector2> Offsets() const override {
    Vector2 d = effectDistance;
    return {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
  }
};

}  // namespace lb
