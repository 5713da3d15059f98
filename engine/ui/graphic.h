#pragma once
// Something a canvas draws: a coloured, optionally textured set of quads in its rectangle.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/rect_transform.h"
#include "engine/render/render_device.h"

namespace lb {

class Canvas;
class Texture2D;

// Vertices in the graphic's local rectangle space (canvas units, y up); uv with v down.
class VertexHelper {
public:
  struct Batch { const Texture2D* texture = nullptr; std::vector<DrawVertex> vertices; std::vector<int> indices; };
  void Clear() { batches_.clear(); }
  // A quad from corner points in order lower-left, upper-left, upper-right, lower-right.
  void AddQuad(const Texture2D* tex, const Vector2 pos[4], const Vector2 uv[4], Color c);
  // The same with a colour per corner, blended across the quad (gradients without a texture).
  void AddQuad(const Texture2D* tex, const Vector2 pos[4], const Vector2 uv[4], const Color colors[4]);
  void AddPolygon(const Texture2D* tex, const std::vector<Vector2>& pos, const std::vector<Vector2>& uv, Color c);
  std::vector<Batch>& batches() { return batches_; }

private:
  Batch& For(const Texture2D* tex);
  std::vector<Batch> batches_;
};

class Graphic : public Component {
public:
  Graphic();
  ~Graphic() override;

  Color color = Color::White();
  bool raycastTarget = true;
  // A second colour the UI itself sets (button tints); multiplies `color` when drawn.
  Color canvasRendererColor = Color::White();
  float canvasRendererAlpha = 1.f;
  void SetAlpha(float a) { color.a = a; }

  RectTransform* rectTransform() const;
  Canvas* canvas() const;
  // Order of the last draw among all graphics of its canvas (larger is on top).
  int depth() const { return depth_; }

  // Fills the quads; pixelScale is screen pixels per canvas unit at this graphic.
  virtual void Populate(VertexHelper& vh, float pixelScale) = 0;
  // True where a pointer at this local point hits (after the rectangle test).
  virtual bool HitTest(Vector2 /*local*/) const { return true; }
  virtual void SetNativeSize() {}
  virtual float preferredWidth() const { return 0; }
  virtual float preferredHeight() const { return 0; }
  // Kept for code written against editor-style graphics; layout and meshes rebuild every frame.
  void SetAllDirty() {}
  void SetVerticesDirty() {}
  void SetLayoutDirty() {}

  static const std::vector<Graphic*>& All();

private:
  friend struct UIPass;
  int depth_ = 0;
};

}  // namespace lb
