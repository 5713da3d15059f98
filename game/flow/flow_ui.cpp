#include "game/flow/flow_ui.h"

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace flow_ui {

lb::RectTransform* Canvas(const char* name, int sortingOrder) {
  lb::GameObject* go = lb::GameObject::CreateUI(name);
  auto* canvas = go->AddComponent<lb::Canvas>();
  canvas->sortingOrder = sortingOrder;
  go->AddComponent<lb::CanvasScaler>()->referenceResolution = {1080, 1920};
  return go->rectTransform();
}

lb::RectTransform* Box(const char* name, lb::Transform* parent, lb::Vector2 pos, lb::Vector2 size) {
  lb::GameObject* go = lb::GameObject::CreateUI(name, parent);
  lb::RectTransform* rt = go->rectTransform();
  rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return rt;
}

lb::GameObject* Panel(const char* name, lb::Transform* parent, lb::Vector2 pos, lb::Vector2 size, lb::Color color) {
  lb::GameObject* go = Box(name, parent, pos, size)->gameObject();
  auto* img = go->AddComponent<lb::Image>();
  img->color = color;
  return go;
}

TextSlot* Label(const char* name, lb::Transform* parent, lb::Vector2 pos, const std::string& text, int fontSize, lb::Color color,
                lb::Vector2 size) {
  lb::GameObject* go = Box(name, parent, pos, size)->gameObject();
  auto* drawn = go->AddComponent<lb::Text>();
  drawn->fontSize = fontSize;
  drawn->color = color;
  drawn->alignment = lb::TextAnchor::MiddleCenter;
  drawn->raycastTarget = false;
  auto* slot = go->AddComponent<TextSlot>();
  lb::Ref<lb::Text> ref(drawn);
  lb::Ref<TextSlot> self(slot);
  slot->changed = [ref, self] {
    if (ref && self) ref->text = self->text();
  };
  slot->SetText(text);
  return slot;
}

lb::GameObject* Button(const char* name, lb::Transform* parent, lb::Vector2 pos, lb::Vector2 size, lb::Color color,
                       const std::string& label, std::function<void()> onClick) {
  lb::GameObject* go = Panel(name, parent, pos, size, color);
  go->AddComponent<lb::Button>()->onClick.AddListener(std::move(onClick));
  Label("Label", go->transform(), {0, 0}, label, 64, lb::Color::White(), size);
  return go;
}

lb::RectTransform* Bar(const char* name, lb::Transform* parent, lb::Vector2 size, lb::Color color) {
  lb::GameObject* go = lb::GameObject::CreateUI(name, parent);
  lb::RectTransform* rt = go->rectTransform();
  rt->SetAnchors({0, 0.5f}, {0, 0.5f});
  rt->SetPivot({0, 0.5f});
  rt->SetAnchoredPosition({0, 0});
  rt->SetSizeDelta(size);
  go->AddComponent<lb::Image>()->color = color;
  return rt;
}

}  // namespace flow_ui
