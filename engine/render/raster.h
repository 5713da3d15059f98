#pragma once
// Without OpenGL ES the world is drawn by our own depth-buffered rasterizer: SDL's renderer
// has no depth buffer, and sorting whole triangles cannot keep a tile on top of the lane it
// rests on. The finished picture is handed to SDL as one image.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/render_device.h"

namespace lb {

class Texture2D;

// Pixels with y down; q = 1/z of the view depth; uq, vq = texture coordinates times q.
struct RasterVertex {
  float x, y, q;
  Color c;
  float uq, vq;
};

class DepthRaster {
public:
  // Clears colour (transparent unless given) and depth to "nothing drawn" inside the viewport.
  void Begin(int width, int height, RectInt viewport, Color fill = Color::Clear());
  // Opaque pixels write depth; translucent ones blend over what is there and do not.
  void Triangle(const RasterVertex v[3], const Texture2D* texture);
  // Depth back to "nothing drawn" inside the viewport, the colour kept.
  void ClearDepth();
  const uint8_t* pixels() const { return reinterpret_cast<const uint8_t*>(color_.data()); }
  int width() const { return width_; }
  int height() const { return height_; }
  RectInt viewport() const { return viewport_; }
  // Colour of a pixel of the last picture (tests).
  Color At(int x, int y) const;

private:
  std::vector<uint32_t> color_;
  std::vector<float> depth_;
  int width_ = 0, height_ = 0;
  RectInt viewport_{};
};

}  // namespace lb
