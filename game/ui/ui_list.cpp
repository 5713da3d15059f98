/*
 * Turns the content's scroll position into a run of item indices and keeps the bound rows placed
 * and filled for that run. A binding ends in SetItemNum, which sizes the content, puts the scroll
 * at the first item and draws; after that LateUpdate redraws whenever the content has moved along
 * the scroll axis. Both go through RefreshItem, CurIndex and DrawWindow. Rows in use sit in
 * _listElements, and rows given back wait in uiComponents for a later binding to take them.
 */
#include "game/ui/ui_list.h"

#include <algorithm>
#include <cmath>

void UIComponent::SetVisible(bool v) {
  if (gameObject()->activeSelf() != v) gameObject()->SetActive(v);
}

void UIComponent::RecycleToPool(UIList* list) {
  if (list) list->RecycleToPool(this);
}

// The row starts hidden to agree with IsRenderer being false; DrawWindow takes such a wrapper as
// free.
UIListElement::UIListElement(UIComponent* com) : Com(com) {
  if (com) com->SetVisible(false);
}

void UIListElement::CloseRender() {
  if (!IsRenderer) return;
  Index = -1;
  IsRenderer = false;
  if (Com) Com->SetVisible(false);
}

// A wrapper already showing a row ignores the call, so it must go through CloseRender before it
// can take another index.
void UIListElement::OpenRender(int index) {
  if (IsRenderer) return;
  Index = index;
  IsRenderer = true;
  if (Com) Com->SetVisible(true);
}

lb::RectTransform* UIList::Content() const { return dynamic_cast<lb::RectTransform*>(transform()); }

// Without a viewport the parent's rectangle counts as the window; with neither, the window is
// empty.
lb::Rect UIList::Window() const {
  if (lb::RectTransform* v = ViewPort.Get()) return v->rect();
  if (auto* p = dynamic_cast<lb::RectTransform*>(transform()->parent())) return p->rect();
  return {};
}

namespace {
// A spacing term counts only for a real gap between at least two cells.
float Gaps(float spacing, int count) { return spacing != 0 && count - 1 > 0 ? spacing * static_cast<float>(count - 1) : 0.f; }
}  // namespace

// Counts the lines that fit, rounded up, plus four spare ones for the lines drawn beyond the
// window's edges. A window 1000 high with a step of 150 gives 7 + 4 = 11 lines, times the cells
// per line. A step of zero or less leaves the four spare lines.
int UIList::NeededElements() const {
  const lb::Rect w = Window();
  const float length = Vertical() ? w.height - Padding.Top : w.width - Padding.Left;
  const float step = Vertical() ? CellSize.y + Spacing.y : CellSize.x + Spacing.x;
  const int lines = step > 0 ? static_cast<int>(std::ceil(std::max(0.f, length) / step)) : 0;
  return std::max(1, ConstraintCount) * (lines + 4);
}

// Must run before _componentType takes the new type's name, since that name decides whether the
// old rows are destroyed or pooled.
void UIList::GiveBackRows() {
  for (UIListElement& e : _listElements) {
    UIComponent* c = e.Com.Get();
    if (!c) continue;
    // Banner rows are never pooled: they go with the binding that made them.
    if (IsBannerType(_componentType) || c->gameObject()->name() == "Banner") {
      lb::Destroy(c->gameObject());
    } else {
      c->SetVisible(false);
      RecycleToPool(c);
    }
  }
  _listElements.clear();
}

// Lines are rounded up: 7 items at 3 per line take 3 lines. Along the scroll axis the content is
// at least as long as the window, but no items give a size of zero.
lb::Vector2 UIList::ContentSizeFor(int n) const {
  if (n <= 0) return {0, 0};
  const int k = std::max(1, ConstraintCount);
  const int lines = (n + k - 1) / k;
  const lb::Rect w = Window();
  const float across = Vertical() ? Padding.Left + Padding.Right + CellSize.x * static_cast<float>(k) + Gaps(Spacing.x, k)
                                  : Padding.Top + Padding.Bottom + CellSize.y * static_cast<float>(k) + Gaps(Spacing.y, k);
  if (Vertical()) {
    const float h = Padding.Top + Padding.Bottom + CellSize.y * static_cast<float>(lines) + Gaps(Spacing.y, lines);
    return {across, std::max(h, w.height)};
  }
  const float wd = Padding.Left + Padding.Right + CellSize.x * static_cast<float>(lines) + Gaps(Spacing.x, lines);
  return {std::max(wd, w.width), across};
}

void UIList::ResetScroll() {
  lb::RectTransform* c = Content();
  lb::Vector2 p = c->anchoredPosition();
  const lb::Rect w = Window();
  if (Vertical()) p.y = VerticalSortSequence == ::VerticalSortSequence::TopToBottom ? 0.f : _contentSize.y - w.height;
  else p.x = HorizontalSortSequence == ::HorizontalSortSequence::LeftToRight ? 0.f : -(_contentSize.x - w.width);
  c->SetAnchoredPosition(p);
}

// The order matters: ResetScroll reads _contentSize, and RefreshItem reads the position that
// ResetScroll sets.
void UIList::SetItemNum(int n) {
  _itemNum = n;
  _contentSize = ContentSizeFor(n);
  lb::RectTransform* c = Content();
  c->SetSizeWithCurrentAnchors(0, _contentSize.x);
  c->SetSizeWithCurrentAnchors(1, _contentSize.y);
  ResetScroll();
  RefreshItem();
  _openSync = n > 0;
}

void UIList::RefreshItem() {
  DrawWindow(CurIndex());
  const lb::Vector2 p = Content()->anchoredPosition();
  _lastMoveX = p.x;
  _lastMoveY = p.y;
}

int UIList::CurIndex() const {
  const lb::Vector2 p = Content()->anchoredPosition();
  const lb::Rect w = Window();
  float line = 0;
  if (Vertical()) {
    const float step = CellSize.y + Spacing.y;
    line = VerticalSortSequence == ::VerticalSortSequence::TopToBottom ? (p.y - Padding.Top) / step
                                                                        : (_contentSize.y - p.y - w.height + Padding.Bottom) / step;
  } else {
    const float step = CellSize.x + Spacing.x;
    line = HorizontalSortSequence == ::HorizontalSortSequence::LeftToRight ? (-p.x - Padding.Left) / step
                                                                            : (_contentSize.x + p.x - w.width + Padding.Right) / step;
  }
  // A step of zero divides to infinity or NaN, which must not reach the cast to int.
  if (!std::isfinite(line)) line = 0;
  return static_cast<int>(line) * std::max(1, ConstraintCount);
}

// The centre of the cell, measured from the content's top left corner with y negative downwards.
// One column of cells 100 high with spacing 10 and no padding puts index 2 at y = -20 - 250 =
// -270.
lb::Vector2 UIList::GetItemPosition(int index) const {
  const int k = std::max(1, ConstraintCount);
  const int line = index / k, slot = index % k;
  const float fl = static_cast<float>(line), fs = static_cast<float>(slot);
  if (Vertical()) {
    const float cellX = ifRenderLanguage && VerticalSortSequence == ::VerticalSortSequence::TopToBottom ? 1.f : CellSize.x;
    const float x = Padding.Left + fs * Spacing.x + (fs + 0.5f) * cellX;
    if (VerticalSortSequence == ::VerticalSortSequence::TopToBottom)
      return {x, -Padding.Top - fl * Spacing.y - (fl + 0.5f) * CellSize.y};
    return {x, Padding.Bottom + fl * Spacing.y - _contentSize.y + (fl + 0.5f) * CellSize.y};
  }
  const float y = -Padding.Top - fs * Spacing.y - (fs + 0.5f) * CellSize.y;
  if (HorizontalSortSequence == ::HorizontalSortSequence::LeftToRight) return {Padding.Left + fl * Spacing.x + (fl + 0.5f) * CellSize.x, y};
  return {_contentSize.x - fl * Spacing.x - Padding.Right - (fl + 0.5f) * CellSize.x, y};
}

// Rows whose index stays in range are left as they are, and only incoming indices are filled. With
// 14 rows, one per line, going from cur 5 to 6 changes the range from 3..16 to 4..17: the row of 3
// is closed and reopened as 17.
void UIList::DrawWindow(int cur) {
  const int k = std::max(1, ConstraintCount);
  const int start = cur - EXPAND_SIZE * k;
  const int end = start + static_cast<int>(_listElements.size()) - 1;
  std::vector<char> shown(static_cast<size_t>(std::max(0, end - start + 1)), 0);
  // The binding has just closed all rows, so none is kept and the new handler fills them afresh.
  if (firstTimeInit) {
    firstTimeInit = false;
  } else {
    for (UIListElement& e : _listElements) {
      if (!e.IsRenderer) continue;
      if (e.Index < start || e.Index > end) e.CloseRender();
      else shown[static_cast<size_t>(e.Index - start)] = 1;
    }
  }
  size_t free = 0;
  for (int index = start; index <= end; ++index) {
    if (shown[static_cast<size_t>(index - start)]) continue;
    // With ifRenderBonus set, indices below zero or past the last item are drawn too, so the
    // handler must accept them.
    if (!ifRenderBonus && (index < 0 || index >= _itemNum)) continue;
    while (free < _listElements.size() && _listElements[free].IsRenderer) ++free;
    if (free >= _listElements.size()) continue;
    UIListElement& e = _listElements[free];
    UIComponent* com = e.Com.Get();
    if (!com) {
      ++free;
      continue;
    }
    if (auto* rt = dynamic_cast<lb::RectTransform*>(com->transform())) {
      rt->SetAnchoredPosition(GetItemPosition(index));
      lb::Vector3 lp = rt->localPosition();
      if (lp.z != 0) rt->SetLocalPosition({lp.x, lp.y, 0});
    }
    // The row is placed and active before OnRendered and the handler run.
    e.OpenRender(index);
    com->OnRendered();
    ++fillCalls;
    if (ItemRenderHandle) ItemRenderHandle(index, com);
  }
}

// The pointers lead into _listElements and go stale when a binding adds rows or the rows are given
// back.
std::vector<UIListElement*> UIList::GetRendererElements() {
  std::vector<UIListElement*> out;
  for (UIListElement& e : _listElements)
    if (e.IsRenderer) out.push_back(&e);
  return out;
}

void UIList::CloseRenders() {
  for (UIListElement& e : _listElements) e.CloseRender();
}

// Only moves the content; the next LateUpdate notices the new position and draws the rows.
void UIList::JumpToIndex(int index) {
  if (index >= _itemNum) {
    lb::Log::Info("{0}  {1}", index, _itemNum);
    return;
  }
  const int line = index / std::max(1, ConstraintCount);
  lb::RectTransform* c = Content();
  lb::Vector2 p = c->anchoredPosition();
  if (Vertical()) p.y = Padding.Top + (Spacing.y + CellSize.y) * static_cast<float>(line);
  else p.x = -(Padding.Left + (Spacing.x + CellSize.x) * static_cast<float>(line));
  c->SetAnchoredPosition(p);
}

// _componentType is kept, so binding the same row type again refills the empty list from the pool
// first.
void UIList::ClearResetAll() {
  ItemRenderHandle = nullptr;
  GiveBackRows();
  _openSync = false;
  _itemNum = 0;
  _contentSize = {0, 0};
  lb::RectTransform* c = Content();
  c->SetSizeWithCurrentAnchors(0, 0);
  c->SetSizeWithCurrentAnchors(1, 0);
}

// For example, x = -177 gives 0 and x = -531 gives 1.
float UIList::Index() const { return Content()->anchoredPosition().x / -354.f - 0.5f; }

// A row already pooled is not added twice, or two later requests could be handed the same object.
void UIList::RecycleToPool(UIComponent* component) {
  if (!component || component->gameObject()->name() == "Banner") return;
  for (auto& r : uiComponents)
    if (r.Get() == component) return;
  uiComponents.emplace_back(component);
}

// Takes the oldest pooled row of whatever type, dropping entries whose row no longer exists.
UIComponent* UIList::GetUIComponent() {
  while (!uiComponents.empty()) {
    UIComponent* c = uiComponents.front().Get();
    uiComponents.erase(uiComponents.begin());
    if (c) return c;
  }
  return nullptr;
}

void UIList::LateUpdate() {
  if (!_openSync) return;
  const lb::Vector2 p = Content()->anchoredPosition();
  if (Vertical() ? p.y != _lastMoveY : p.x != _lastMoveX) RefreshItem();
}
