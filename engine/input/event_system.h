#pragma once
// Pointer events for objects: each press, drag and release goes to the topmost raycast
// target under the pointer (UI first), or, when nothing is hit, to the play area's drag
// handler. Handlers are interfaces a component implements, as the game's code expects.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/input/input.h"

namespace lb {

struct RaycastResult {
  GameObject* gameObject = nullptr;
  int sortingOrder = 0;  // of the canvas
  int depth = 0;         // draw order within it; larger is on top
  Vector2 screenPosition;
  bool isValid() const { return gameObject != nullptr; }
};

class PointerEventData {
public:
  enum class InputButton { Left, Right, Middle };
  int pointerId = 0;
  InputButton button = InputButton::Left;
  Vector2 position, delta, pressPosition;
  Vector2 scrollDelta;
  GameObject* pointerEnter = nullptr;
  GameObject* pointerPress = nullptr;     // the object that took the press
  GameObject* rawPointerPress = nullptr;  // the object hit, handler or not
  GameObject* pointerDrag = nullptr;      // the object that takes the drag
  GameObject* lastPress = nullptr;
  RaycastResult pointerCurrentRaycast, pointerPressRaycast;
  bool dragging = false;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  int clickCount = 0;
  float clickTime = 0;
  bool used = false;
  void Use() { used = true; }
  bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

struct IEventSystemHandler { virtual ~IEventSystemHandler() = default; };
struct IPointerDownHandler : virtual IEventSystemHandler { virtual void OnPointerDown(PointerEventData& e) = 0; };
struct IPointerUpHandler : virtual IEventSystemHandler { virtual void OnPointerUp(PointerEventData& e) = 0; };
struct IPointerClickHandler : virtual IEventSystemHandler { virtual void OnPointerClick(PointerEventData& e) = 0; };
struct IPointerEnterHandler : virtual IEventSystemHandler { virtual void OnPointerEnter(PointerEventData& e) = 0; };
struct IPointerExitHandler : virtual IEventSystemHandler { virtual void OnPointerExit(PointerEventData& e) = 0; };
struct IInitializePotentialDragHandler : virtual IEventSystemHandler { virtual void OnInitializePotentialDrag(PointerEventData& e) = 0; };
struct IBeginDragHandler : virtual IEventSystemHandler { virtual void OnBeginDrag(PointerEventData& e) = 0; };
struct IDragHandler : virtual IEventSystemHandler { virtual void OnDrag(PointerEventData& e) = 0; };
struct IEndDragHandler : virtual IEventSystemHandler { virtual void OnEndDrag(PointerEventData& e) = 0; };
struct IDropHandler : virtual IEventSystemHandler { virtual void OnDrop(PointerEventData& e) = 0; };
struct IScrollHandler : virtual IEventSystemHandler { virtual void OnScroll(PointerEventData& e) = 0; };
struct ISelectHandler : virtual IEventSystemHandler { virtual void OnSelect() = 0; };
struct IDeselectHandler : virtual IEventSystemHandler { virtual void OnDeselect() = 0; };

namespace ExecuteEvents {
// The object itself or its nearest ancestor with an enabled component implementing H.
template <typename H> GameObject* GetEventHandler(GameObject* go) {
  for (GameObject* g = go; g; g = g->transform()->parent() ? g->transform()->parent()->gameObject() : nullptr) {
    for (auto& c : g->components())
      if (!c->IsDestroying() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return g;
  }
  return nullptr;
}
// Calls fn on every enabled H of go; true when there was one.
template <typename H, typename Fn> bool Execute(GameObject* go, Fn&& fn) {
  if (!go || go->IsDestroying()) return false;
  std::vector<Ref<Component>> targets;
  for (auto& c : go->components())
    if (!c->IsDestroying() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
  for (auto& r : targets)
    if (Component* c = r.Get(); c && c->isActiveAndEnabled()) fn(dynamic_cast<H*>(c));
  return !targets.empty();
}
template <typename H, typename Fn> GameObject* ExecuteHierarchy(GameObject* go, Fn&& fn) {
  GameObject* h = GetEventHandler<H>(go);
  if (h) Execute<H>(h, fn);
  return h;
}
}  // namespace ExecuteEvents

class EventSystem : public Component {
public:
  EventSystem();
  ~EventSystem() override;
  void OnEnable() override;

  // The live event system; one is made (and kept across scenes) when none exists.
  static EventSystem* current();

  GameObject* currentSelectedGameObject() const { return selected_.Get(); }
  void SetSelectedGameObject(GameObject* go);
  int pixelDragThreshold = 10;
  // True while the pointer is over a UI raycast target.
  bool IsPointerOverGameObject() const;

  // Raycasters answer with every target under a screen point (the UI adds one per process).
  using Raycaster = std::function<void(Vector2 screen, std::vector<RaycastResult>& out)>;
  static int AddRaycaster(Raycaster r);
  static void RemoveRaycaster(int id);
  // Topmost first.
  void RaycastAll(Vector2 screen, std::vector<RaycastResult>& out) const;

  // Gets pointer events that hit no UI target: the play area's drag handler.
  static void SetPlayAreaHandler(GameObject* go);
  static GameObject* playAreaHandler();

  // Feeds one raw event (the input phase does this for every queued event).
  void Process(const InputEvent& e);

private:
  void PointerDown(PointerEventData& p, const InputEvent& e);
  void PointerMove(PointerEventData& p, const InputEvent& e);
  void PointerUp(PointerEventData& p, const InputEvent& e);
  GameObject* HitAt(Vector2 screen, RaycastResult* result) const;
  // The event data hands out plain pointers, as handlers expect; the refs beside them make
  // sure an object destroyed between press and release reads as gone, not as freed memory.
  struct Pointer {
    PointerEventData data;
    bool pressed = false;
    Ref<GameObject> press, rawPress, drag, enter, last, current;
    void Save();
    void Restore();
  };
  std::vector<std::pair<int, Pointer>> pointers_;
  Ref<GameObject> selected_;
  bool overUi_ = false;
};

// Installs the input phase (SDL pumping when a window is open, queued events, dispatch).
void EnsureInputSystem();
// Window runs read SDL's events every frame; offscreen runs only take injected ones.
void SetPumpSdlEvents(bool on);

}  // namespace lb
