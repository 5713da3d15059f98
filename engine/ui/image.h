#pragma once
// Pictures on a canvas: sprites (plain, nine-sliced, or filled like a progress bar or a
// clock hand) and raw textures.
#include <memory>
#include <utility>
#include <vector>

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace lb {

class Image : public Graphic {
public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
  // Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
  // Radial360 0 bottom, 1 right, 2 top, 3 left; Radial90 0..3 corners from bottom-left clockwise.
  std::shared_ptr<Sprite> sprite;
  std::shared_ptr<Sprite> overrideSprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  float fillAmount = 1.f;
  bool fillClockwise = true;
  bool fillCenter = true;
  bool preserveAspect = false;
  // Pointer hits only where the sprite's alpha reaches this (0: the whole rectangle).
  float alphaHitTestMinimumThreshold = 0.f;

  const std::shared_ptr<Sprite>& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
  void Populate(VertexHelper& vh, float pixelScale) override;
  bool HitTest(Vector2 local) const override;
  // The rectangle takes the sprite's size in canvas units.
  void SetNativeSize() override;
  float preferredWidth() const override;
  float preferredHeight() const override;
  float pixelsPerUnit() const;
};

// A picture one texel wide stretched down its rectangle (a shade, a fade), drawn as bands of
// corner colours instead of a filtered texture: the same pixels within half a step of 8 bits,
// and plain colour costs a software GPU about half of what sampling a picture does.
class VerticalGradient : public Graphic {
public:
  std::vector<Color> rows;  // top first, as the picture's texels
  void Populate(VertexHelper& vh, float pixelScale) override;
  // Where the bands meet, from the top (0) to the bottom (1), with their colours: the rows'
  // centres, the first and last held to the edges, leaving out rows the bands already pass
  // within half a step of 8 bits.
  std::vector<std::pair<float, Color>> Stops() const;
};

class RawImage : public Graphic {
public:
  std::shared_ptr<Texture2D> texture;
  Rect uvRect{0, 0, 1, 1};  // origin at the bottom-left, like mesh uv
  void Populate(VertexHelper& vh, float pixelScale) override;
  void SetNativeSize() override;
  float preferredWidth() const override { return texture ? static_cast<float>(texture->width()) : 0; }
  float preferredHeight() const override { return texture ? static_cast<float>(texture->height()) : 0; }
};

}  // namespace lb
