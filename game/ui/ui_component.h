#pragma once
// The base of every row view of a recycling list, and the wrapper that records which index a
// row object shows.
#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class UIList;

// A row template: builds one row object (with its row component) under `parent`.
using RowTemplate = std::function<lb::GameObject*(lb::Transform* parent)>;

class UIComponent : public lb::Component {
public:
  void SetVisible(bool v);
  void RecycleToPool(UIList* list);
  // Told when the list starts showing this row for an index (before its fill call); rows
  // with an entrance animation start it here.
  virtual void OnRendered() {}

  // A row for `uiList`: one of its pooled rows of type T, else a new one from the template.
  template <typename T> static T* CreateInstance(const RowTemplate& obj, lb::Transform* parent, UIList* uiList);
};

// The full name of a row type, as the list compares types across bindings.
template <typename T> std::string RowTypeName() {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? name.get() : typeid(T).name();
}

// Banner rows (named so, whatever their namespace) are never pooled.
inline bool IsBannerType(const std::string& fullName) {
  return fullName == "Banner" || (fullName.size() > 8 && fullName.compare(fullName.size() - 8, 8, "::Banner") == 0);
}

struct UIListElement {
  lb::Ref<UIComponent> Com;
  int Index = -1;
  bool IsRenderer = false;

  explicit UIListElement(UIComponent* com);
  void CloseRender();
  void OpenRender(int index);
};
