/*
 * Turns raw input events into handler calls on game objects. A per-frame hook has Input drain its
 * queue into a sink, which passes pointer and scroll events to the current EventSystem. Process
 * then finds the target through the registered raycasters or the play area and runs the press,
 * move, release or scroll logic. Raycasters, play area and the list of event systems are shared by
 * the whole process, while press and drag state is kept per pointer id. A drag or click depends on
 * what the earlier press recorded.
 */
#include "engine/input/event_system.h"

#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace lb {

namespace {
// State shared by all event systems. The last entry in systems has priority, so the order of that
// list matters.
struct Globals {
  std::vector<std::pair<int, EventSystem::Raycaster>> raycasters;
  int nextId = 1;
  Ref<GameObject> playArea;
  std::vector<EventSystem*> systems;
  bool pump = false;
};
// Built on first use, so a call made during another file's static initialisation still finds it
// constructed.
Globals& G() {
  static Globals g;
  return g;
}
}  // namespace

void SetPumpSdlEvents(bool on) { G().pump = on; }

// Does nothing without a current engine, which is why the constructor and several Input calls
// repeat it: the first call made once an engine exists installs the hook.
void EnsureInputSystem() {
  if (!Engine::HasCurrent()) return;
  Engine::Current().EnsureHook("lb.input", FramePhase::Input, [] {
    if (G().pump) Input::PumpSdl(Screen::width(), Screen::height());
    // The sink has to be in place before ProcessFrame below, which delivers the queued events
    // through it. Key, text and file events match neither branch and are read by polling Input
    // instead.
    Input::SetSink([](const InputEvent& e) {
      if (e.type == InputEvent::Type::Quit) {
        Application::Quit(0);
        return;
      }
      if (e.type == InputEvent::Type::PointerDown || e.type == InputEvent::Type::PointerMove || e.type == InputEvent::Type::PointerUp ||
          e.type == InputEvent::Type::Scroll)
        EventSystem::current()->Process(e);
    });
    Input::ProcessFrame();
  });
}

EventSystem::EventSystem() {
  G().systems.push_back(this);
  EnsureInputSystem();
}

EventSystem::~EventSystem() { std::erase(G().systems, this); }

void EventSystem::OnEnable() {
  // The most recently enabled one is current, as when a scene brings its own.
  std::erase(G().systems, this);
  G().systems.push_back(this);
}

// Searches from the back, so the latest enabled system wins and disabled or dying ones are passed
// over. Calling this can create an object: when no system qualifies, the new component's
// constructor enters it in the list.
EventSystem* EventSystem::current() {
  for (auto it = G().systems.rbegin(); it != G().systems.rend(); ++it)
    if (!(*it)->IsDestroying() && (*it)->isActiveAndEnabled()) return *it;
  GameObject* go = GameObject::Create("EventSystem");
  DontDestroyOnLoad(go);
  return go->AddComponent<EventSystem>();
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
  GameObject* old = selected_.Get();
  if (old == go) return;
  // The new selection is stored before either callback, so a handler that asks for the selected
  // object sees the new one, and selecting it again from there returns early instead of recursing.
  selected_ = go;
  if (old) ExecuteEvents::Execute<IDeselectHandler>(old, [](IDeselectHandler* h) { h->OnDeselect(); });
  if (go) ExecuteEvents::Execute<ISelectHandler>(go, [](ISelectHandler* h) { h->OnSelect(); });
}

// The flag is set by a press and cleared by a release. Moves leave it alone, so hovering without a
// press does not turn it on.
bool EventSystem::IsPointerOverGameObject() const { return overUi_; }

// Ids start at 1 and are not reused after removal, so an old id cannot remove a later raycaster.
int EventSystem::AddRaycaster(Raycaster r) {
  G().raycasters.emplace_back(G().nextId, std::move(r));
  return G().nextId++;
}

void EventSystem::RemoveRaycaster(int id) {
  std::erase_if(G().raycasters, [id](const auto& p) { return p.first == id; });
}

void EventSystem::RaycastAll(Vector2 screen, std::vector<RaycastResult>& out) const {
  out.clear();
  // A raycaster must not add or remove raycasters while it is being called, as that would change
  // the vector under this loop.
  for (auto& [id, r] : G().raycasters) r(screen, out);
  // Sorts by canvas order first and depth second, both descending: (order 1, depth 5), (2, 0), (1,
  // 9) becomes (2, 0), (1, 9), (1, 5). The stable sort leaves full ties in the order the
  // raycasters reported them.
  std::stable_sort(out.begin(), out.end(), [](const RaycastResult& a, const RaycastResult& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return a.depth > b.depth;
  });
}

void EventSystem::SetPlayAreaHandler(GameObject* go) { G().playArea = go; }
GameObject* EventSystem::playAreaHandler() { return G().playArea.Get(); }

// Writes result on every path, so callers need not clear it. A miss gives null and an empty
// result, and an inactive play area counts as a miss.
GameObject* EventSystem::HitAt(Vector2 screen, RaycastResult* result) const {
  std::vector<RaycastResult> hits;
  RaycastAll(screen, hits);
  if (!hits.empty()) {
    *result = hits.front();
    return hits.front().gameObject;
  }
  *result = {};
  GameObject* area = G().playArea.Get();
  if (area && area->activeInHierarchy()) {
    result->gameObject = area;
    result->screenPosition = screen;
    return area;
  }
  return nullptr;
}

void EventSystem::Pointer::Save() {
  press = data.pointerPress;
  rawPress = data.rawPointerPress;
  drag = data.pointerDrag;
  enter = data.pointerEnter;
  last = data.lastPress;
  current = data.pointerCurrentRaycast.gameObject;
}

// Refills the plain pointers from the refs, so an object destroyed since the last event becomes
// null here. The press raycast shares rawPress because PointerDown sets both from the same hit.
void EventSystem::Pointer::Restore() {
  data.pointerPress = press.Get();
  data.rawPointerPress = rawPress.Get();
  data.pointerDrag = drag.Get();
  data.pointerEnter = enter.Get();
  data.lastPress = last.Get();
  data.pointerCurrentRaycast.gameObject = current.Get();
  data.pointerPressRaycast.gameObject = rawPress.Get();
}

void EventSystem::Process(const InputEvent& e) {
  auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const auto& p) { return p.first == e.pointerId; });
  if (it == pointers_.end()) {
    pointers_.push_back({e.pointerId, Pointer{}});
    it = pointers_.end() - 1;
    it->second.data.pointerId = e.pointerId;
    // Starting at the event's own position gives a first move a delta of zero rather than a jump
    // from the origin.
    it->second.data.position = e.position;
  }
  PointerEventData& p = it->second.data;
  it->second.Restore();
  // Saves from a destructor, so whatever the handlers changed is captured however the switch below
  // is left.
  struct SaveOnExit {
    Pointer& ptr;
    ~SaveOnExit() { ptr.Save(); }
  } save{it->second};
  switch (e.type) {
    case InputEvent::Type::PointerDown: PointerDown(p, e); it->second.pressed = true; break;
    case InputEvent::Type::PointerMove: PointerMove(p, e); break;
    case InputEvent::Type::PointerUp:
      // A release without a recorded press is dropped, so handlers do not get an up without a
      // down.
      if (it->second.pressed) PointerUp(p, e);
      it->second.pressed = false;
      break;
    case InputEvent::Type::Scroll: {
      // The wheel goes to the scroll handler under the pointer, pressed or not.
      PointerEventData sp = p;
      sp.position = e.position;
      sp.scrollDelta = e.scrollDelta;
      RaycastResult hit;
      GameObject* go = HitAt(e.position, &hit);
      sp.pointerCurrentRaycast = hit;
      ExecuteEvents::ExecuteHierarchy<IScrollHandler>(go, [&](IScrollHandler* h) { h->OnScroll(sp); });
      break;
    }
    default: break;
  }
}

void EventSystem::PointerDown(PointerEventData& p, const InputEvent& e) {
  p.delta = {};
  p.position = e.position;
  p.pressPosition = e.position;
  p.used = false;
  p.dragging = false;
  p.eligibleForClick = true;
  RaycastResult hit;
  GameObject* go = HitAt(e.position, &hit);
  // Hitting the play area does not count as being over the UI.
  overUi_ = go && go != G().playArea.Get();
  p.pointerCurrentRaycast = hit;
  p.pointerPressRaycast = hit;
  p.rawPointerPress = go;
  p.pointerEnter = go;

  // The press goes to the nearest down handler; with none, a click handler takes it so
  // that it can still get the click.
  GameObject* press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(go, [&](IPointerDownHandler* h) { h->OnPointerDown(p); });
  if (!press) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(go);

  float now = Time::unscaledTime();
  // Repeated clicks are timed from press to press in unscaled time. A second press on the same
  // object 0.2 seconds later makes the count 2; after 0.3 seconds or on another object it restarts
  // at 1.
  if (press && press == p.lastPress && now - p.clickTime < 0.3f) p.clickCount++;
  else p.clickCount = 1;
  p.clickTime = now;
  p.pointerPress = press;
  p.lastPress = press;

  // The selected object follows presses, as the menus read it to learn which button it was.
  GameObject* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(go);
  // Pressing something without a select handler passes null, which clears the selection.
  SetSelectedGameObject(selectable);

  p.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(go);
  if (p.pointerDrag)
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(p.pointerDrag, [&](IInitializePotentialDragHandler* h) { h->OnInitializePotentialDrag(p); });
}

void EventSystem::PointerMove(PointerEventData& p, const InputEvent& e) {
  p.delta = e.position - p.position;
  p.position = e.position;
  // The pressed flag sits beside the event data, not in it, so the entry is looked up again by id.
  auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const auto& q) { return q.first == p.pointerId; });
  if (it == pointers_.end() || !it->second.pressed || !p.pointerDrag || p.pointerDrag->IsDestroying()) return;
  if (!p.dragging) {
    Vector2 moved = p.position - p.pressPosition;
    float threshold = static_cast<float>(pixelDragThreshold);
    // Compares squared lengths to avoid a square root. With the default threshold of 10, a move of
    // (6, 7) gives 85 against 100 and waits, while (6, 8) gives 100 and starts the drag. The
    // distance runs from the press position, so slow moves add up.
    if (p.useDragThreshold && moved.x * moved.x + moved.y * moved.y < threshold * threshold) return;
    ExecuteEvents::Execute<IBeginDragHandler>(p.pointerDrag, [&](IBeginDragHandler* h) { h->OnBeginDrag(p); });
    // Set after OnBeginDrag, so that handler still sees dragging as false. The move that starts
    // the drag also goes on to send the first OnDrag.
    p.dragging = true;
    // A drag that started on something other than the pressed object cancels its press.
    if (p.pointerPress && p.pointerPress != p.pointerDrag) {
      ExecuteEvents::Execute<IPointerUpHandler>(p.pointerPress, [&](IPointerUpHandler* h) { h->OnPointerUp(p); });
      p.eligibleForClick = false;
      p.pointerPress = nullptr;
    }
  }
  ExecuteEvents::Execute<IDragHandler>(p.pointerDrag, [&](IDragHandler* h) { h->OnDrag(p); });
}

// Handlers run in a fixed order: up, click, drop, end drag. The pointers are cleared only
// afterwards, so each handler can still read what was pressed and dragged.
void EventSystem::PointerUp(PointerEventData& p, const InputEvent& e) {
  p.delta = e.position - p.position;
  p.position = e.position;
  RaycastResult hit;
  GameObject* go = HitAt(e.position, &hit);
  p.pointerCurrentRaycast = hit;
  if (p.pointerPress) ExecuteEvents::Execute<IPointerUpHandler>(p.pointerPress, [&](IPointerUpHandler* h) { h->OnPointerUp(p); });
  GameObject* clickTarget = ExecuteEvents::GetEventHandler<IPointerClickHandler>(go);
  // A click needs the release to resolve to the same object that took the press: press A and
  // release over B, and A gets only its up. A drag of the pressed object itself stays eligible and
  // can still end in a click.
  if (p.pointerPress && p.pointerPress == clickTarget && p.eligibleForClick)
    ExecuteEvents::Execute<IPointerClickHandler>(clickTarget, [&](IPointerClickHandler* h) { h->OnPointerClick(p); });
  if (p.dragging && go) ExecuteEvents::ExecuteHierarchy<IDropHandler>(go, [&](IDropHandler* h) { h->OnDrop(p); });
  if (p.dragging && p.pointerDrag) ExecuteEvents::Execute<IEndDragHandler>(p.pointerDrag, [&](IEndDragHandler* h) { h->OnEndDrag(p); });
  p.dragging = false;
  p.eligibleForClick = false;
  p.pointerPress = nullptr;
  p.rawPointerPress = nullptr;
  p.pointerDrag = nullptr;
  overUi_ = false;
}

}  // namespace lb
