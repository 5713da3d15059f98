/*
 * Runs the life of game objects: creation, activation, per-frame hooks, routines and destruction,
 * all on one shared WorldState. Attaching or activating leads to Awake and OnEnable and queues
 * Start for RunStarts; only started components get frame hooks. Routines are coroutine frames that
 * wait in a list until ResumeRoutines finds their condition met. Destroy only marks and queues,
 * ProcessDestroys runs the closing hooks and clears handles, and Compact frees the memory last.
 */
#include "engine/core/world.h"

#include "engine/core/log.h"
#include "engine/core/rect_transform.h"
#include "engine/core/time.h"

#include <algorithm>

namespace lb {
namespace {

struct WorldState {
  // Holds ownership; all mirrors it with raw pointers in the same order, and both must change
  // together.
  std::vector<std::unique_ptr<GameObject>> owned;
  std::vector<GameObject*> all;
  // Refs instead of pointers, since a component may die between being queued and being handled.
  std::vector<Ref<Component>> pendingStart;
  std::vector<Ref<Object>> destroyQueue;
  std::vector<std::shared_ptr<RoutineState>> routines;
  Scene active{"", 1};
  long long fixedSteps = 0;
  bool needsCompact = false;
};

// A function-local static is built on first use, so it does not depend on the order in which
// globals are initialised.
WorldState& W() {
  static WorldState w;
  return w;
}

int gNextInstanceId = 1;
// Float seconds (0.3f) against summed double frame steps: a wait must not slip a frame.
constexpr double kTimeSlack = 1e-6;

// Lists a parent before its children, with the starting object first.
void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
  out.push_back(go);
  for (Transform* t : go->transform()->children()) CollectSubtree(t->gameObject(), out);
}

}  // namespace

// ---- Object ----

Object::Object() : id_(gNextInstanceId++), handle_(std::make_shared<Object*>(this)) {}
// The slot is shared with whoever copied the handle, so clearing it tells them that the object is
// gone.
Object::~Object() { *handle_ = nullptr; }

// The object stays in memory until ProcessDestroys; the mark makes repeated calls harmless and
// hides it from lookups at once.
void Destroy(Object* obj) {
  if (!obj || obj->IsDestroying()) return;
  World::QueueDestroy(obj);
}

// Skips the queue and compacts straight away, so a destroyed object's pointer must not be used
// after the call.
void DestroyImmediate(Object* obj) {
  if (!obj) return;
  World::DestroyNow(obj);
}

// ---- Component ----

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  World::EnabledChanged(this, on);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !IsDestroying();
}

RoutineHandle Component::StartCoroutine(Routine routine) {
  if (!gameObject_ || !gameObject_->activeInHierarchy() || IsDestroying()) {
    Log::Warning("Routine on \"{0}\" not started: its object is inactive", gameObject_ ? gameObject_->name() : name());
    return {};
  }
  return RoutineHandle(World::StartRoutine(this, std::move(routine)));
}

void Component::StopCoroutine(const RoutineHandle& handle) {
  if (auto s = handle.State().lock()) World::StopRoutine(s);
}

void Component::StopAllCoroutines() { World::StopRoutinesOf(this); }

// ---- GameObject ----

GameObject::GameObject(std::string name) { SetName(std::move(name)); }
GameObject::~GameObject() = default;

GameObject* GameObject::Make(std::string name, Transform* parent, bool rect) {
  std::unique_ptr<GameObject> go(new GameObject(std::move(name)));
  GameObject* raw = go.get();
  std::unique_ptr<Transform> t;
  if (rect) t = std::make_unique<RectTransform>();
  else t = std::make_unique<Transform>();
  raw->transform_ = t.get();
  t->gameObject_ = raw;
  t->SetName(raw->name());
  // Marked as already awoken and started, so the transform gets no Awake and is not queued for
  // Start.
  t->awoken_ = true;
  t->started_ = true;
  // The transform has to be component 0, because the frame-hook loop starts at 1.
  raw->components_.push_back(std::move(t));
  raw->scene_ = W().active.handle;
  World::AddObject(std::move(go));
  // Done after the object is registered; SetParent also hands it the parent's scene and active
  // state.
  if (parent) raw->transform_->SetParent(parent, false);
  return raw;
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return Make(std::move(name), parent, parent && dynamic_cast<RectTransform*>(parent));
}

GameObject* GameObject::CreateUI(std::string name, Transform* parent) { return Make(std::move(name), parent, true); }

RectTransform* GameObject::rectTransform() const { return dynamic_cast<RectTransform*>(transform_); }

// A bare name matches an active object at any depth, while a path has to begin at a root: "a/b"
// looks for b under each root named a. If the hit is inactive, the search goes on with the next
// root.
GameObject* GameObject::Find(std::string_view path) {
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (GameObject* go : World::All()) {
    if (go->IsDestroying() || !go->activeInHierarchy()) continue;
    if (slash == std::string_view::npos) {
      if (go->name() == first) return go;
    } else if (!go->transform()->parent() && go->name() == first) {
      if (Transform* t = go->transform()->Find(path.substr(slash + 1)))
        if (t->gameObject()->activeInHierarchy()) return t->gameObject();
    }
  }
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (GameObject* go : World::All())
    if (!go->IsDestroying() && go->activeInHierarchy() && go->tag_ == tag) out.push_back(go);
  return out;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  for (GameObject* go : World::All())
    if (!go->IsDestroying() && go->activeInHierarchy() && go->tag_ == tag) return go;
  return nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> c, unsigned char frameHooks) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  raw->frameHooks_ = frameHooks;
  // Counts users per hook so that the frame loop can skip whole objects. A mask of 5 raises
  // counters 0 and 2; DestroyComponentNow lowers them again.
  for (int bit = 0; bit < 3; ++bit)
    if (frameHooks & (1 << bit)) ++frameHookUsers_[bit];
  raw->SetName(name());
  components_.push_back(std::move(c));
  // On an inactive object Awake is put off until the first activation.
  if (activeInHierarchy_) World::AwakeAndEnable(raw);
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  Transform* p = transform_->parent();
  UpdateActiveInHierarchy(p ? p->gameObject()->activeInHierarchy() : true);
}

// The effective state is the parent's state and the object's own flag. An unchanged result ends
// the descent: a child switched off by itself stays off when its parent comes back, and its
// subtree gets no callbacks.
void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  World::ActivationChanged(this, now);
  // Children follow; a copy because callbacks may reparent.
  auto children = transform_->children();
  for (Transform* t : children) t->gameObject()->UpdateActiveInHierarchy(now);
}

void DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  // Detached first, because destroying a root takes its whole subtree along.
  if (obj->transform()->parent()) obj->transform()->SetParent(nullptr, true);
  std::vector<GameObject*> sub;
  CollectSubtree(obj, sub);
  // Scene -1 is the mark that DestroyForSceneLoad passes over.
  for (GameObject* g : sub) g->scene_ = -1;
}

const std::vector<GameObject*>& AllGameObjects() { return World::All(); }

// ---- World ----

void World::AddObject(std::unique_ptr<GameObject> go) {
  // The raw pointer is taken first, since the move below empties go.
  W().all.push_back(go.get());
  W().owned.push_back(std::move(go));
}

const std::vector<GameObject*>& World::All() { return W().all; }

// Awake runs once in a component's life, even when it is disabled. The conditions for OnEnable are
// tested afterwards because Awake may have changed them. onEnableCalled_ pairs every OnEnable with
// one OnDisable.
void World::AwakeAndEnable(Component* c) {
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
  }
  if (c->enabled_ && !c->onEnableCalled_ && c->gameObject_->activeInHierarchy() && !c->IsDestroying()) {
    c->onEnableCalled_ = true;
    c->OnEnable();
    if (!c->started_) W().pendingStart.emplace_back(c);
  }
}

void World::ActivationChanged(GameObject* go, bool nowActive) {
  // Index loop: a hook may add components to its own object.
  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    if (c->IsDestroying()) continue;
    if (nowActive) {
      AwakeAndEnable(c);
    } else {
      if (c->onEnableCalled_) {
        c->onEnableCalled_ = false;
        c->OnDisable();
      }
      // Deactivating the object ends its routines; disabling just the component, in
      // EnabledChanged, does not.
      StopRoutinesOf(c);
    }
  }
}

void World::EnabledChanged(Component* c, bool on) {
  if (!c->gameObject_ || !c->gameObject_->activeInHierarchy()) return;
  if (on) {
    AwakeAndEnable(c);
  } else if (c->onEnableCalled_) {
    c->onEnableCalled_ = false;
    c->OnDisable();
  }
}

void World::RunStarts() {
  auto& w = W();
  // Start may enable further components, and they are started in the same call by another turn of
  // the loop.
  while (!w.pendingStart.empty()) {
    auto batch = std::move(w.pendingStart);
    w.pendingStart.clear();
    for (auto& ref : batch) {
      Component* c = ref.Get();
      // A component switched off and on before its Start is queued twice; started_ drops the
      // second entry.
      if (!c || c->started_ || c->IsDestroying()) continue;
      if (!c->isActiveAndEnabled()) continue;  // queued again by the next OnEnable
      c->started_ = true;
      c->Start();
    }
  }
}

namespace {
// These slots must agree with the bit numbers counted in Attach.
int HookIndex(FrameHook hook) { return hook == kFixedUpdateHook ? 0 : hook == kUpdateHook ? 1 : 2; }
}  // namespace

template <typename Fn>
void World::ForEachLiveComponent(FrameHook hook, Fn&& fn) {
  auto& all = W().all;
  const int slot = HookIndex(hook);
  // Objects created by a hook lie beyond n and wait for the next call; the second bound covers a
  // list that has become shorter.
  size_t n = all.size();
  for (size_t i = 0; i < n && i < all.size(); ++i) {
    GameObject* go = all[i];
    if (go->frameHookUsers_[slot] == 0 || !go->activeInHierarchy() || go->IsDestroying()) continue;
    auto& comps = go->components();
    for (size_t k = 1; k < comps.size(); ++k) {  // 0 is the transform
      Component* c = comps[k].get();
      if ((c->frameHooks_ & hook) && c->enabled() && c->hasStarted() && !c->IsDestroying()) {
        fn(c);
        // A hook may have deactivated its own object, and then the remaining components must not
        // run.
        if (!go->activeInHierarchy()) break;
      }
    }
  }
}

void World::FixedUpdate() {
  // Counted before the hooks run: a routine that begins to wait during step 5 records 5 and
  // resumes in step 6.
  ++W().fixedSteps;
  ForEachLiveComponent(kFixedUpdateHook, [](Component* c) { c->FixedUpdate(); });
}
void World::Update() { ForEachLiveComponent(kUpdateHook, [](Component* c) { c->Update(); }); }
void World::LateUpdate() { ForEachLiveComponent(kLateUpdateHook, [](Component* c) { c->LateUpdate(); }); }
long long World::FixedStepCount() { return W().fixedSteps; }

// ---- routines ----

std::shared_ptr<RoutineState> World::StartRoutine(Component* owner, Routine routine, std::shared_ptr<RoutineState> parent) {
  auto s = std::make_shared<RoutineState>();
  // From here on the state owns the coroutine frame, and Finish destroys it.
  s->handle = routine.Release();
  if (!s->handle) return nullptr;
  s->owner = owner;
  s->parent = parent;
  s->handle.promise().state = s.get();
  // Listed before the first Step, because a nested await inside that step looks up its parent in
  // this list.
  W().routines.push_back(s);
  Step(s);
  return s->done ? nullptr : s;
}

void World::Step(const std::shared_ptr<RoutineState>& s) {
  // The running flag blocks re-entry, as resuming a coroutine that is not suspended is undefined.
  if (s->done || s->running) return;
  s->running = true;
  // Cleared so that an old wait cannot linger; an awaiter that suspends sets its own kind.
  s->handle.promise().wait = WaitKind::None;
  s->handle.resume();
  s->running = false;
  // A stop asked for while the body ran is carried out here, once the frame is suspended and may
  // be destroyed.
  if (s->stopRequested || s->handle.done()) Finish(s);
}

void World::Finish(const std::shared_ptr<RoutineState>& s) {
  if (s->done) return;
  s->done = true;
  // Copied out first, since the promise lives inside the frame that is destroyed next.
  auto child = s->handle.promise().child;
  s->handle.destroy();
  s->handle = {};
  if (child && !child->done) StopRoutine(child);
  bool stopped = s->stopRequested;
  if (auto parent = s->parent.lock()) {
    // Only a routine that ran to its end wakes its parent, and only if the parent is waiting for
    // this very child. A parent still running is skipped; its await_suspend sees the finished
    // child and carries on by itself.
    if (!stopped && !parent->done && !parent->running && parent->handle &&
        parent->handle.promise().wait == WaitKind::Child && parent->handle.promise().child == s) {
      parent->handle.promise().child.reset();
      Step(parent);
    }
  }
}

void World::StopRoutine(const std::shared_ptr<RoutineState>& s) {
  if (!s || s->done) return;
  s->stopRequested = true;
  if (!s->running) Finish(s);
}

void World::StopRoutinesOf(const Component* owner) {
  // Works on a copy because destroying a frame runs the destructors of its locals, which may start
  // routines and so change the list.
  auto copy = W().routines;
  for (auto& s : copy)
    if (!s->done && s->owner.Get() == owner) StopRoutine(s);
}

void World::ResumeRoutines(ResumePoint point) {
  auto& list = W().routines;
  double now = Time::timeAsDouble();
  double real = Time::realtimeSinceStartupAsDouble();
  long long frame = Time::frameCount();
  // Index loop, because a resumed routine may append new ones. Finished entries stay in place
  // until the erase at the end, so indices do not shift during the pass.
  for (size_t i = 0; i < list.size(); ++i) {
    auto s = list[i];
    if (s->done || s->running) continue;
    Component* owner = s->owner.Get();
    if (!owner || owner->IsDestroying() || !owner->gameObject()->activeInHierarchy()) {
      StopRoutine(s);
      continue;
    }
    auto& p = s->handle.promise();
    bool go = false;
    switch (p.wait) {
      case WaitKind::None: go = point == ResumePoint::Frame; break;
      // A wait begun in frame 10 is not ready in frame 10 even if the pass reaches it again; it
      // resumes in frame 11.
      case WaitKind::NextFrame: go = point == ResumePoint::Frame && frame > p.suspendedFrame; break;
      // Waiting 0.3f from time 1.0 gives wakeAt 1.300000012; at 1.3 the slack makes the test pass
      // instead of costing another frame.
      case WaitKind::Seconds: go = point == ResumePoint::Frame && now + kTimeSlack >= p.wakeAt; break;
      case WaitKind::SecondsRealtime: go = point == ResumePoint::Frame && real + kTimeSlack >= p.wakeAt; break;
      case WaitKind::Until: go = point == ResumePoint::Frame && p.until && p.until(); break;
      case WaitKind::EndOfFrame: go = point == ResumePoint::EndOfFrame; break;
      case WaitKind::FixedUpdate: go = point == ResumePoint::Fixed && W().fixedSteps > p.suspendedFrame; break;
      // Finish of the child resumes the parent, so there is nothing to poll.
      case WaitKind::Child: go = false; break;
    }
    if (go) Step(s);
  }
  list.erase(std::remove_if(list.begin(), list.end(), [](auto& s) { return s->done; }), list.end());
}

namespace detail {
void SetWait(Routine::promise_type& p, WaitKind kind, double param) {
  p.wait = kind;
  // For fixed waits this field holds a step count, not a frame number, and ResumeRoutines compares
  // it with fixedSteps.
  p.suspendedFrame = kind == WaitKind::FixedUpdate ? World::FixedStepCount() : Time::frameCount();
  if (kind == WaitKind::Seconds) p.wakeAt = Time::timeAsDouble() + param;
  if (kind == WaitKind::SecondsRealtime) p.wakeAt = Time::realtimeSinceStartupAsDouble() + param;
}
}  // namespace detail

// Starts the awaited routine as a child with the same owner. The child's link to its parent has to
// be locked on use, while the parent's promise holds the child, so the two do not keep each other
// alive.
bool Routine::await_suspend(Handle parent) {
  RoutineState* ps = parent.promise().state;
  Component* owner = ps ? ps->owner.Get() : nullptr;
  std::shared_ptr<RoutineState> parentShared;
  for (auto& s : W().routines)
    if (s.get() == ps) parentShared = s;
  auto child = World::StartRoutine(owner, std::move(*this), parentShared);
  if (!child || child->done) return false;  // finished at once: go straight on
  // Recorded only now that the child is known to be waiting; Finish checks both fields before it
  // resumes the parent.
  parent.promise().child = child;
  parent.promise().wait = WaitKind::Child;
  return true;
}

void WaitForRoutine::await_suspend(Routine::Handle h) const {
  auto target = handle.State();
  // The captured reference does not keep the target alive; a state that has gone counts as
  // finished.
  h.promise().until = [target] { auto s = target.lock(); return !s || s->done; };
  detail::SetWait(h.promise(), WaitKind::Until, 0);
}

Routine& Routine::operator=(Routine&& o) noexcept {
  // Without this check a self-assignment would destroy the frame it is meant to keep.
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrows the current exception so the handlers can tell its type. Nothing leaves this
    // function, so the routine ends as if its body had returned.
    throw;
  } catch (const std::exception& e) {
    Log::Error("Routine ended by an exception: {0}", e.what());
  } catch (...) {
    Log::Error("Routine ended by an unknown exception");
  }
}

bool RoutineHandle::IsRunning() const {
  auto s = state_.lock();
  return s && !s->done;
}

void RoutineHandle::Stop() const {
  if (auto s = state_.lock()) World::StopRoutine(s);
}

// ---- destruction ----

void World::QueueDestroy(Object* obj) {
  // The whole subtree is marked now, so hooks and lookups skip it at once, but only the top object
  // is queued; its children go with it.
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    std::vector<GameObject*> sub;
    CollectSubtree(go, sub);
    for (GameObject* g : sub) g->MarkDestroying();
  } else {
    obj->MarkDestroying();
  }
  W().destroyQueue.emplace_back(obj);
}

void World::DestroyNow(Object* obj) {
  if (auto* go = dynamic_cast<GameObject*>(obj)) DestroyGameObjectNow(go);
  else if (auto* c = dynamic_cast<Component*>(obj)) DestroyComponentNow(c);
  Compact();
}

// Runs OnDisable, then OnDestroy, then stops the routines, and only then takes the component out.
// OnDestroy is left out if Awake never ran.
void World::DestroyComponentNow(Component* c) {
  GameObject* go = c->gameObject_;
  if (!go) return;
  if (c == go->transform_) {
    Log::Warning("The transform of \"{0}\" cannot be destroyed on its own", go->name());
    return;
  }
  c->MarkDestroying();
  if (c->onEnableCalled_) {
    c->onEnableCalled_ = false;
    c->OnDisable();
  }
  if (c->awoken_) c->OnDestroy();
  StopRoutinesOf(c);
  auto& comps = go->components_;
  // Searched after the hooks, as they may have added or removed components.
  auto it = std::find_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; });
  if (it != comps.end()) {
    for (int bit = 0; bit < 3; ++bit)
      if (c->frameHooks_ & (1 << bit)) --go->frameHookUsers_[bit];
    // Taken off the list before it is deleted, so its destructor does not find it there; the
    // memory is freed at the end of this block.
    std::unique_ptr<Component> keep = std::move(*it);
    comps.erase(it);
    keep->ClearHandle();
  }
}

// Works in passes over the whole subtree: unlink, mark, every OnDisable, every OnDestroy, then
// clear the handles. OnDestroy hooks can therefore still reach the other objects of the subtree.
void World::DestroyGameObjectNow(GameObject* root) {
  std::vector<GameObject*> sub;
  CollectSubtree(root, sub);
  if (root->transform_->parent_) {
    auto& sib = root->transform_->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), root->transform_), sib.end());
    root->transform_->parent_ = nullptr;
    root->transform_->MarkDirty();
    root->transform_->NewAncestry();
  }
  for (GameObject* g : sub) g->MarkDestroying();
  for (GameObject* g : sub) {
    for (auto& c : g->components_) {
      if (c->onEnableCalled_) {
        c->onEnableCalled_ = false;
        c->OnDisable();
      }
    }
  }
  for (GameObject* g : sub) {
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      c->MarkDestroying();
      if (c->awoken_ && c != g->transform_) c->OnDestroy();
      StopRoutinesOf(c);
    }
  }
  // Handles go last, since StopRoutinesOf recognises a routine's owner through its Ref.
  for (GameObject* g : sub) {
    for (auto& c : g->components_) c->ClearHandle();
    g->ClearHandle();
  }
  W().needsCompact = true;
}

// Frees the objects whose handles are cleared and keeps the order of the rest: from [A, dead, C]
// the owned list becomes [A, C], and all is rebuilt to match.
void World::Compact() {
  auto& w = W();
  if (!w.needsCompact) return;
  w.needsCompact = false;
  // Dead objects are those whose handle was cleared.
  std::vector<std::unique_ptr<GameObject>> dead;
  size_t out = 0;
  for (size_t i = 0; i < w.owned.size(); ++i) {
    if (*w.owned[i]->Handle() == nullptr) dead.push_back(std::move(w.owned[i]));
    else w.owned[out++] = std::move(w.owned[i]);
  }
  w.owned.resize(out);
  w.all.clear();
  for (auto& g : w.owned) w.all.push_back(g.get());
  dead.clear();  // deleting last: destructors of components may still look things up
}

void World::ProcessDestroys() {
  auto& w = W();
  // Destroying may queue more destroys (OnDestroy destroying another object); a chain that
  // never ends must not hang the frame, so the rest waits for the next frame.
  constexpr int kMaxRounds = 8;
  for (int round = 0; round < kMaxRounds && !w.destroyQueue.empty(); ++round) {
    auto queue = std::move(w.destroyQueue);
    w.destroyQueue.clear();
    for (auto& ref : queue) {
      Object* obj = ref.Get();
      // Already destroyed, for example along with a parent earlier in the queue.
      if (!obj) continue;
      if (auto* go = dynamic_cast<GameObject*>(obj)) DestroyGameObjectNow(go);
      else if (auto* c = dynamic_cast<Component*>(obj)) DestroyComponentNow(c);
    }
  }
  if (!w.destroyQueue.empty()) {
    static EarlyStop stop("deferred destroys of one frame");
    stop.Hit(fmt::format("{0} left for the next frame after {1} rounds", w.destroyQueue.size(), kMaxRounds));
  }
  Compact();
}

Scene& World::ActiveScene() { return W().active; }

void World::DestroyForSceneLoad() {
  std::vector<GameObject*> roots;
  for (GameObject* go : W().all)
    if (!go->transform()->parent() && go->sceneHandle() != -1 && *go->Handle()) roots.push_back(go);
  // The handle is tested again because hooks of an earlier root may have destroyed this one.
  for (GameObject* go : roots)
    if (*go->Handle()) DestroyGameObjectNow(go);
  Compact();
}

// Also takes the objects kept across scene loads. Objects go first so that their hooks still run,
// then leftover routines and queues are dropped. The instance id counter goes on.
void World::DestroyAll() {
  std::vector<GameObject*> roots;
  for (GameObject* go : W().all)
    if (!go->transform()->parent()) roots.push_back(go);
  for (GameObject* go : roots)
    if (*go->Handle()) DestroyGameObjectNow(go);
  W().needsCompact = true;
  Compact();
  for (auto& s : W().routines)
    if (!s->done) StopRoutine(s);
  W().routines.clear();
  W().pendingStart.clear();
  W().destroyQueue.clear();
  W().fixedSteps = 0;
  W().active = Scene{"", 1};
}

}  // namespace lb
