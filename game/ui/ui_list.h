#pragma once
// A scrolling list of any number of rows drawn with a small, fixed set of row objects: only
// the rows near the window exist; rows that leave it are hidden and reused for the indices
// that come in. It sits on the scrolled content (a child of the scroll view's viewport) and
// only reads the content's position; the scroll view moves it.
// The names kept from the design (and the Chinese ones) are glossed in game/NAMES.md.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/rect_transform.h"
#include "game/ui/ui_component.h"

struct Padding {
  float Left = 0, Right = 0, Top = 0, Bottom = 0;
};
enum class StartAxis { Horizontal = 0, Vertical = 1 };
enum class HorizontalSortSequence { LeftToRight = 0, RightToLeft = 1 };
enum class VerticalSortSequence { TopToBottom = 0, BottomToTop = 1 };

class UIList : public lb::Component {
public:
  static constexpr int EXPAND_SIZE = 2;

  lb::Ref<lb::RectTransform> ViewPort;
  ::Padding Padding;
  lb::Vector2 CellSize{100, 100};
  lb::Vector2 Spacing{0, 0};
  ::StartAxis StartAxis = ::StartAxis::Vertical;
  ::HorizontalSortSequence HorizontalSortSequence = ::HorizontalSortSequence::LeftToRight;
  ::VerticalSortSequence VerticalSortSequence = ::VerticalSortSequence::TopToBottom;
  int ConstraintCount = 1;
  bool ifRenderLanguage = false;
  bool ifRenderBonus = false;

  std::function<void(int index, UIComponent* com)> ItemRenderHandle;
  int _itemNum = 0;
  std::vector<UIListElement> _listElements;
  int _elementsNum = 0;
  std::vector<lb::Ref<UIComponent>> uiComponents;
  lb::Vector2 _contentSize{};
  float _lastMoveX = 0, _lastMoveY = 0;
  bool _openSync = false;
  bool firstTimeInit = false;
  std::string _componentType;
  // Fill calls made so far (benchmarks and tests read how much scrolling cost).
  long long fillCalls = 0;

  int ItemNum() const { return _itemNum; }

  // Binds the list to `itemNum` items shown by rows of type T built from `obj`.
  template <typename T> void BindItemsRenderHandle(std::function<void(int, UIComponent*)> handle, const RowTemplate& obj, int itemNum = 0);
  void RefreshItem();
  std::vector<UIListElement*> GetRendererElements();
  void CloseRenders();
  int CurIndex() const;
  lb::Vector2 GetItemPosition(int index) const;
  void JumpToIndex(int index);
  void ClearResetAll();
  // The daily bonus strip's fractional cell number.
  float Index() const;
  void RecycleToPool(UIComponent* component);
  UIComponent* GetUIComponent();
  // The first pooled row of type T (taken out of the pool), or null.
  template <typename T> T* GetUIComponent();

  void LateUpdate() override;

private:
  lb::RectTransform* Content() const;
  lb::Rect Window() const;
  bool Vertical() const { return StartAxis == ::StartAxis::Vertical; }
  int NeededElements() const;
  void GiveBackRows();
  void SetItemNum(int n);
  lb::Vector2 ContentSizeFor(int n) const;
  void ResetScroll();
  void DrawWindow(int cur);
};

template <typename T> T* UIList::GetUIComponent() {
  for (auto it = uiComponents.begin(); it != uiComponents.end(); ++it) {
    if (T* t = dynamic_cast<T*>(it->Get())) {
      uiComponents.erase(it);
      return t;
    }
  }
  return nullptr;
}

template <typename T> T* UIComponent::CreateInstance(const RowTemplate& obj, lb::Transform* parent, UIList* uiList) {
  const bool banner = IsBannerType(RowTypeName<T>());
  T* row = banner ? nullptr : uiList->template GetUIComponent<T>();
  if (!row) {
    lb::GameObject* go = obj ? obj(uiList->transform()) : nullptr;
    if (!go) return nullptr;
    row = go->GetComponent<T>();
    if (!row) row = go->AddComponent<T>();
  }
  lb::Transform* t = row->transform();
  t->SetParent(parent, false);
  if (!banner)
    if (auto* rt = dynamic_cast<lb::RectTransform*>(t)) rt->SetAnchors({0, 1}, {0, 1});
  return row;
}

template <typename T>
void UIList::BindItemsRenderHandle(std::function<void(int, UIComponent*)> handle, const RowTemplate& obj, int itemNum) {
  firstTimeInit = true;
  ItemRenderHandle = std::move(handle);
  _elementsNum = NeededElements();
  const std::string type = RowTypeName<T>();
  if (type != _componentType) {
    GiveBackRows();
    _componentType = type;
  }
  for (UIListElement& e : _listElements) e.CloseRender();
  while (static_cast<int>(_listElements.size()) < _elementsNum) {
    T* row = UIComponent::CreateInstance<T>(obj, Content(), this);
    if (!row) {
      lb::Log::Error("UIList {0}: the row template made no row", gameObject()->name());
      break;
    }
    _listElements.emplace_back(row);
  }
  SetItemNum(itemNum);
}
