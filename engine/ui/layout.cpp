/*
 * Sizes and places UI children in rows, columns and grids. RunLayout collects the transforms that
 * lead down to a group or fitter, and LayOut walks them from the root: a node's fitter sets its
 * size, its groups place the children inside that size, then the children on the path follow. Size
 * requests run the other way, from LayoutUtility to a group and from the group back to
 * LayoutUtility for its children. Groups and fitters share the Drivers list, which they join on
 * construction and leave on destruction.
 */
#include "engine/ui/layout.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"

namespace lb {

namespace {
// Reads the anchor as a 3 by 3 table, row by row, and returns the share of free space that goes
// before the content. Value 5 is column 2 and row 1, so 1 on x and 0.5 on y.
float AlignFactor(TextAnchor a, int axis) {
  int v = static_cast<int>(a);
  return axis == 0 ? static_cast<float>(v % 3) * 0.5f : static_cast<float>(v / 3) * 0.5f;
}

// Puts a child at `pos` from its parent's left (axis 0) or top (axis 1) edge with `size`.
void SetChildAlongAxis(RectTransform* rt, int axis, float pos, float size) {
  Vector2 amin = rt->anchorMin(), amax = rt->anchorMax(), ap = rt->anchoredPosition(), sd = rt->sizeDelta(), pv = rt->pivot();
  if (axis == 0) {
    amin.x = amax.x = 0;
    ap.x = pos + size * pv.x;
    sd.x = size;
  } else {
    // Vertical positions hang from the top edge with y pointing up, hence the minus sign. With pos
    // 10, size 40 and pivot 0.5 the result is -(10 + 20) = -30.
    amin.y = amax.y = 1;
    ap.y = -(pos + size * (1 - pv.y));
    sd.y = size;
  }
  // Each setter runs only on a difference, so a settled layout writes nothing. Position and size
  // are compared with the values in force after the anchors are set.
  if (amin != rt->anchorMin() || amax != rt->anchorMax()) rt->SetAnchors(amin, amax);
  if (ap != rt->anchoredPosition()) rt->SetAnchoredPosition(ap);
  if (sd != rt->sizeDelta()) rt->SetSizeDelta(sd);
}

float Axis(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

// Every layout group and fitter alive: the layout pass only walks the paths down to them.
std::vector<const Component*>& Drivers() {
  // Built on first use, so a component constructed during static initialisation still finds a
  // ready list.
  static std::vector<const Component*> all;
  return all;
}

// A disabled element counts as absent, so its overrides and its ignoreLayout have no effect.
LayoutElement* ElementOf(const RectTransform* rt) {
  auto* e = rt->gameObject()->GetComponent<LayoutElement>();
  return e && e->enabled() ? e : nullptr;
}
}  // namespace

// Gives the children that take a slot, in sibling order. Measuring and arranging both use this
// list, so they agree on the number of children and gaps.
std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  for (Transform* t : transform()->children()) {
    auto* rt = dynamic_cast<RectTransform*>(t);
    if (!rt || !rt->gameObject()->activeSelf() || rt->gameObject()->IsDestroying()) continue;
    if (auto* e = ElementOf(rt); e && e->ignoreLayout) continue;
    out.push_back(rt);
  }
  return out;
}

float LayoutUtility::GetPreferredSize(const RectTransform* rt, int axis) {
  if (!rt) return 0;
  if (auto* e = ElementOf(rt)) {
    // An override replaces what groups and graphics ask for, but the minimum still holds:
    // preferredWidth 50 with a minimum of 80 gives 80. Zero counts as set.
    float v = axis == 0 ? e->preferredWidth : e->preferredHeight;
    if (v >= 0) return std::max(v, GetMinSize(rt, axis));
  }
  float best = 0;
  GameObject* go = rt->gameObject();
  for (auto* g : go->GetComponents<LayoutGroup>())
    if (g->enabled()) best = std::max(best, g->Preferred(axis));
  for (auto* g : go->GetComponents<Graphic>())
    if (g->enabled()) best = std::max(best, axis == 0 ? g->preferredWidth() : g->preferredHeight());
  return std::max(best, GetMinSize(rt, axis));
}

// An override is returned as it stands; otherwise the largest minimum among the enabled groups
// counts. Graphics are not asked, so plain text or an image has a minimum of 0 and can be squeezed
// completely.
float LayoutUtility::GetMinSize(const RectTransform* rt, int axis) {
  if (!rt) return 0;
  if (auto* e = ElementOf(rt)) {
    float v = axis == 0 ? e->minWidth : e->minHeight;
    if (v >= 0) return v;
  }
  float best = 0;
  for (auto* g : rt->gameObject()->GetComponents<LayoutGroup>())
    if (g->enabled()) best = std::max(best, g->Minimum(axis));
  return best;
}

// Only a LayoutElement can supply a weight; without one, or for a null rt, it is 0.
float LayoutUtility::GetFlexibleSize(const RectTransform* rt, int axis) {
  if (auto* e = rt ? ElementOf(rt) : nullptr) {
    float v = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
    if (v >= 0) return v;
  }
  return 0;
}

// ---- rows and columns ----

float HorizontalOrVerticalLayoutGroup::Total(int axis, bool minimum) const {
  auto children = LayoutChildren();
  // The main axis is the one the children follow: y for a vertical group, x for a horizontal one.
  // Sizes add up along it, while across it the largest child decides.
  bool main = (axis == 1) == vertical_;
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  float total = 0;
  for (RectTransform* c : children) {
    float v = control ? (minimum ? LayoutUtility::GetMinSize(c, axis) : LayoutUtility::GetPreferredSize(c, axis)) : Axis(c->rect().size(), axis);
    if (axis == 0 ? childScaleWidth : childScaleHeight) v *= axis == 0 ? c->localScale().x : c->localScale().y;
    total = main ? total + v : std::max(total, v);
  }
  // Gaps lie between children only. Three children of 50 with spacing 10 and padding 5 + 5 ask for
  // 150 + 20 + 10 = 180.
  if (main && children.size() > 1) total += spacing * static_cast<float>(children.size() - 1);
  return total + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
}

float HorizontalOrVerticalLayoutGroup::Preferred(int axis) const { return Total(axis, false); }
float HorizontalOrVerticalLayoutGroup::Minimum(int axis) const { return Total(axis, true); }

void HorizontalOrVerticalLayoutGroup::Arrange() {
  auto* self = dynamic_cast<RectTransform*>(transform());
  if (!self) return;
  auto children = LayoutChildren();
  // Reverses the local list; the sibling order in the hierarchy stays as it is.
  if (reverseArrangement) std::reverse(children.begin(), children.end());
  Rect r = self->rect();
  // x is finished before y, so a child already has its new width when its preferred height is
  // asked for.
  for (int axis = 0; axis < 2; ++axis) {
    bool main = (axis == 1) == vertical_;
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float padStart = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float available = Axis(r.size(), axis) - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    float align = AlignFactor(childAlignment, axis);
    if (!main) {
      for (RectTransform* c : children) {
        float size = Axis(c->rect().size(), axis);
        if (control) {
          float mn = LayoutUtility::GetMinSize(c, axis), pref = LayoutUtility::GetPreferredSize(c, axis);
          float flex = LayoutUtility::GetFlexibleSize(c, axis);
          // A stretched child fills the space but keeps its minimum. Otherwise the preferred size
          // is held between the minimum and the space: minimum 20, preferred 150 and available 100
          // give 100. The inner max keeps the upper bound from falling below the lower one, which
          // std::clamp requires.
          size = (expand || flex > 0) ? std::max(available, mn) : std::clamp(pref, mn, std::max(mn, available));
        }
        // A child larger than the space makes the difference negative, so the overflow is shared
        // out by the alignment: centred, it sticks out equally on both sides.
        SetChildAlongAxis(c, axis, padStart + (available - size) * align, size);
      }
      continue;
    }
    // Main axis: preferred sizes, squeezed towards minimum or grown by flexible weights.
    std::vector<float> mins, prefs, flexes;
    float sumMin = 0, sumPref = 0, sumFlex = 0;
    for (RectTransform* c : children) {
      float mn = control ? LayoutUtility::GetMinSize(c, axis) : Axis(c->rect().size(), axis);
      // An uncontrolled child has its current size as both minimum and preferred size, so
      // squeezing leaves it alone.
      float pref = control ? LayoutUtility::GetPreferredSize(c, axis) : mn;
      float flex = control ? LayoutUtility::GetFlexibleSize(c, axis) : 0;
      // Forced expansion gives every child a weight of at least 1; larger weights are kept.
      if (expand) flex = std::max(flex, 1.f);
      mins.push_back(mn);
      prefs.push_back(pref);
      flexes.push_back(flex);
      sumMin += mn;
      sumPref += pref;
      sumFlex += flex;
    }
    float gaps = children.size() > 1 ? spacing * static_cast<float>(children.size() - 1) : 0;
    float room = available - gaps;
    std::vector<float> sizes = prefs;
    float extraSlot = 0;
    // Minimums 20 and 40, preferred sizes 100 and 80 and room 120 give t = (120 - 60) / (180 - 60)
    // = 0.5, so both become 60. With less room than the minimums, t stays 0 and the row overflows.
    // The second condition also rules out dividing by zero.
    if (room < sumPref && sumPref > sumMin) {
      float t = Mathf::Clamp01((room - sumMin) / (sumPref - sumMin));
      for (size_t i = 0; i < sizes.size(); ++i) sizes[i] = Mathf::Lerp(mins[i], prefs[i], t);
    } else if (room > sumPref && sumFlex > 0) {
      if (control) {
        // Spare room is split by weight: preferred sizes 100 and 50 with weights 1 and 2 in a room
        // of 300 share 150 as 50 and 100, so both end at 150.
        for (size_t i = 0; i < sizes.size(); ++i) sizes[i] += (room - sumPref) * flexes[i] / sumFlex;
      } else if (!children.empty()) {
        extraSlot = (room - sumPref) / static_cast<float>(children.size());  // spread the gaps, sizes stay
      }
    }
    float used = gaps;
    for (float s : sizes) used += s + extraSlot;
    // When the children overflow, the free space counts as 0 and they start at the padding,
    // running out at the far end whatever the alignment.
    float pos = padStart + std::max(0.f, available - used) * align;
    for (size_t i = 0; i < children.size(); ++i) {
      // Half the extra slot goes before the child and half after. Two fixed children of 50 in a
      // room of 200 get slots of 50, so each has 25 on either side.
      SetChildAlongAxis(children[i], axis, pos + extraSlot * 0.5f, sizes[i]);
      pos += sizes[i] + extraSlot + spacing;
    }
  }
}

// ---- grid ----

void GridLayoutGroup::Counts(int* cols, int* rows) const {
  int n = static_cast<int>(LayoutChildren().size());
  auto* self = dynamic_cast<const RectTransform*>(transform());
  int c = 1, r = 1;
  if (constraint == Constraint::FixedColumnCount) {
    c = std::max(1, constraintCount);
    // Division rounding up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
    r = std::max(1, (n + c - 1) / c);
  } else if (constraint == Constraint::FixedRowCount) {
    r = std::max(1, constraintCount);
    c = std::max(1, (n + r - 1) / r);
  } else {
    float width = self ? self->rect().width : 0;
    // The last column has no gap after it, so one spacing is added to the width before dividing:
    // 320 wide with cells of 100 and spacing 10 gives 330 / 110 = 3. The 0.001 keeps an exact fit
    // from being rounded down to one column fewer.
    c = std::max(1, static_cast<int>(std::floor((width - static_cast<float>(padding.horizontal()) + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
    // Filling by columns fixes the rows from the height first and derives the columns from the
    // child count.
    if (startAxis == Axis::Vertical) {
      float height = self ? self->rect().height : 0;
      r = std::max(1, static_cast<int>(std::floor((height - static_cast<float>(padding.vertical()) + spacing.y + 0.001f) / (cellSize.y + spacing.y))));
      c = std::max(1, (n + r - 1) / r);
    } else {
      r = std::max(1, (n + c - 1) / c);
    }
  }
  *cols = c;
  *rows = r;
}

float GridLayoutGroup::Preferred(int axis) const {
  int cols, rows;
  Counts(&cols, &rows);
  if (axis == 0) {
    // The current width must not decide the width being asked for, so a flexible grid asks for a
    // nearly square shape: 7 children give ceil(2.65) = 3 columns.
    if (constraint == Constraint::Flexible) {
      int n = static_cast<int>(LayoutChildren().size());
      cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
    }
    return static_cast<float>(padding.horizontal()) + static_cast<float>(cols) * cellSize.x + static_cast<float>(std::max(0, cols - 1)) * spacing.x;
  }
  return static_cast<float>(padding.vertical()) + static_cast<float>(rows) * cellSize.y + static_cast<float>(std::max(0, rows - 1)) * spacing.y;
}

void GridLayoutGroup::Arrange() {
  auto* self = dynamic_cast<RectTransform*>(transform());
  if (!self) return;
  auto children = LayoutChildren();
  int cols, rows;
  Counts(&cols, &rows);
  Rect r = self->rect();
  // Columns beyond the child count are left out of the aligned block: two children in a
  // five-column grid are centred as a block of two cells.
  int usedCols = std::min(cols, std::max(1, static_cast<int>(children.size())));
  int usedRows = std::min(rows, std::max(1, (static_cast<int>(children.size()) + cols - 1) / cols));
  float blockW = static_cast<float>(usedCols) * cellSize.x + static_cast<float>(usedCols - 1) * spacing.x;
  float blockH = static_cast<float>(usedRows) * cellSize.y + static_cast<float>(usedRows - 1) * spacing.y;
  float x0 = static_cast<float>(padding.left) + (r.width - static_cast<float>(padding.horizontal()) - blockW) * AlignFactor(childAlignment, 0);
  float y0 = static_cast<float>(padding.top) + (r.height - static_cast<float>(padding.vertical()) - blockH) * AlignFactor(childAlignment, 1);
  for (size_t i = 0; i < children.size(); ++i) {
    int ix, iy;
    // Filling by rows with 3 columns, child 4 lands in column 1 of row 1, counted from 0.
    if (startAxis == Axis::Horizontal) {
      ix = static_cast<int>(i) % cols;
      iy = static_cast<int>(i) / cols;
    } else {
      iy = static_cast<int>(i) % rows;
      ix = static_cast<int>(i) / rows;
    }
    SetChildAlongAxis(children[i], 0, x0 + static_cast<float>(ix) * (cellSize.x + spacing.x), cellSize.x);
    SetChildAlongAxis(children[i], 1, y0 + static_cast<float>(iy) * (cellSize.y + spacing.y), cellSize.y);
  }
}

LayoutGroup::LayoutGroup() { Drivers().push_back(this); }
// Leaving the list is essential, since RunLayout dereferences each entry.
LayoutGroup::~LayoutGroup() { std::erase(Drivers(), this); }
ContentSizeFitter::ContentSizeFitter() { Drivers().push_back(this); }
ContentSizeFitter::~ContentSizeFitter() { std::erase(Drivers(), this); }

// ---- fitting ----

void ContentSizeFitter::SetLayoutHorizontal() {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  if (!rt || horizontalFit == FitMode::Unconstrained) return;
  float v = horizontalFit == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, 0) : LayoutUtility::GetPreferredSize(rt, 0);
  // The tolerance keeps float rounding from resizing the object again on each pass.
  if (std::fabs(rt->rect().width - v) > 1e-3f) rt->SetSizeWithCurrentAnchors(0, v);
}

// Needs the width in place first: a flexible grid filled by rows derives its row count, and so its
// height, from the current width.
void ContentSizeFitter::SetLayoutVertical() {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  if (!rt || verticalFit == FitMode::Unconstrained) return;
  float v = verticalFit == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, 1) : LayoutUtility::GetPreferredSize(rt, 1);
  if (std::fabs(rt->rect().height - v) > 1e-3f) rt->SetSizeWithCurrentAnchors(1, v);
}

namespace ui {
namespace {
// onPath must be sorted, as it is searched by bisection. An inactive node ends the walk for its
// whole subtree.
void LayOut(RectTransform* node, const std::vector<const Transform*>& onPath) {
  GameObject* go = node->gameObject();
  if (!go->activeSelf() || go->IsDestroying()) return;
  // Widths first so that wrapped text knows its width before its height is asked.
  if (auto* f = go->GetComponent<ContentSizeFitter>(); f && f->enabled()) {
    f->SetLayoutHorizontal();
    f->SetLayoutVertical();
  }
  // Runs after the fitter because Arrange reads this node's rectangle, and before the descent
  // because it sets the rectangles the children lay out in.
  for (auto* g : go->GetComponents<LayoutGroup>())
    if (g->enabled()) g->Arrange();
  for (Transform* t : node->children())
    if (std::binary_search(onPath.begin(), onPath.end(), t))
      if (auto* rt = dynamic_cast<RectTransform*>(t)) LayOut(rt, onPath);
}
}  // namespace

void RunLayout(RectTransform* root) {
  // A subtree without a group or a fitter has nothing to lay out: only the transforms from
  // the root down to one are visited, in the same order as a walk of the whole tree.
  std::vector<const Transform*> onPath;
  for (const Component* d : Drivers()) {
    // Registration happens in the constructor, so an entry may not belong to an object yet.
    if (!d->gameObject()) continue;
    for (const Transform* t = d->transform(); t; t = t->parent()) {
      // Shared ancestors are added repeatedly, which does no harm as only membership is tested. A
      // driver outside the root's subtree adds its own ancestors, which the downward walk from the
      // root does not reach.
      onPath.push_back(t);
      if (t == root) break;
    }
  }
  std::sort(onPath.begin(), onPath.end());
  // The root is missing when no driver sits on it or below it.
  if (!std::binary_search(onPath.begin(), onPath.end(), root)) return;
  LayOut(root, onPath);
}
}  // namespace ui

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rt) {
  if (!rt) return;
  // Twice: a fitted parent may change size once its children have taken theirs.
  ui::RunLayout(rt);
  ui::RunLayout(rt);
}

}  // namespace lb
