#pragma once
// Automatic layout: rows, columns and grids of children, and objects that size themselves to
// their content. It runs every frame before drawing (and on demand), top-down, with each
// object's preferred size worked out from its children.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/rect_transform.h"
#include "engine/render/font.h"

namespace lb {

using TextAnchor = text::Align;

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

// Overrides what layout groups read from an object (negative: not set).
class LayoutElement : public Component {
public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
};

class LayoutGroup : public Component {
public:
  LayoutGroup();
  ~LayoutGroup() override;
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  // Sizes along one axis (0: x, 1: y) that this group asks for, from its children.
  virtual float Preferred(int axis) const = 0;
  virtual float Minimum(int axis) const { return Preferred(axis); }
  // Places the children in this object's rectangle.
  virtual void Arrange() = 0;
protected:
  std::vector<RectTransform*> LayoutChildren() const;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
  float spacing = 0;
  bool childForceExpandWidth = true, childForceExpandHeight = true;
  bool childControlWidth = true, childControlHeight = true;
  bool childScaleWidth = false, childScaleHeight = false;
  bool reverseArrangement = false;
  float Preferred(int axis) const override;
  float Minimum(int axis) const override;
  void Arrange() override;
protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
private:
  float Total(int axis, bool minimum) const;
  bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class GridLayoutGroup : public LayoutGroup {
public:
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  enum class Axis { Horizontal, Vertical };
  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;
  Axis startAxis = Axis::Horizontal;
  float Preferred(int axis) const override;
  void Arrange() override;
private:
  void Counts(int* cols, int* rows) const;
};

class ContentSizeFitter : public Component {
public:
  ContentSizeFitter();
  ~ContentSizeFitter() override;
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  void SetLayoutHorizontal();
  void SetLayoutVertical();
};

class LayoutUtility {
public:
  static float GetPreferredWidth(const RectTransform* rt) { return GetPreferredSize(rt, 0); }
  static float GetPreferredHeight(const RectTransform* rt) { return GetPreferredSize(rt, 1); }
  static float GetPreferredSize(const RectTransform* rt, int axis);
  static float GetMinSize(const RectTransform* rt, int axis);
  static float GetFlexibleSize(const RectTransform* rt, int axis);
};

class LayoutRebuilder {
public:
  // Lays out this object's subtree now, so its sizes can be read in the same frame.
  static void ForceRebuildLayoutImmediate(RectTransform* rt);
  // Layout runs every frame; kept so callers written that way read naturally.
  static void MarkLayoutForRebuild(RectTransform* /*rt*/) {}
};

namespace ui {
void RunLayout(RectTransform* root);
}

}  // namespace lb
