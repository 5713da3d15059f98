#pragma once
// Callbacks that can be removed again: two delegates are equal when they call the same
// method on the same object (or carry the same key), as the event bus and the per-frame
// dispatcher need for RemoveListener.
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

template <typename... Args>
class Delegate {
public:
  Delegate() = default;
  // A callable identified by `key` (usually the listening object).
  Delegate(const void* key, std::function<void(Args...)> fn) : key_(key), fn_(std::move(fn)) {}

  template <auto Method, typename T>
  static Delegate Bind(T* obj) {
    Delegate d;
    d.target_ = obj;
    d.thunk_ = &MemberThunk<Method, T>;
    return d;
  }
  template <auto Fn>
  static Delegate Bind() {
    Delegate d;
    d.thunk_ = &FreeThunk<Fn>;
    return d;
  }

  explicit operator bool() const { return thunk_ || fn_; }
  void operator()(Args... args) const {
    if (thunk_) thunk_(target_, args...);
    else if (fn_) fn_(args...);
  }
  bool operator==(const Delegate& o) const { return target_ == o.target_ && thunk_ == o.thunk_ && key_ == o.key_; }

private:
  using Thunk = void (*)(void*, Args...);
  template <auto Method, typename T> static void MemberThunk(void* t, Args... a) { (static_cast<T*>(t)->*Method)(a...); }
  template <auto Fn> static void FreeThunk(void*, Args... a) { Fn(a...); }

  void* target_ = nullptr;
  Thunk thunk_ = nullptr;
  const void* key_ = nullptr;
  std::function<void(Args...)> fn_;
};

// An ordered list of delegates that runs as one. Each invocation works on the list as it
// stood when it began, so listeners added or removed meanwhile count from the next one.
template <typename... Args>
class MulticastDelegate {
public:
  using List = std::vector<Delegate<Args...>>;

  void Add(Delegate<Args...> d) {
    auto next = std::make_shared<List>(list_ ? *list_ : List{});
    next->push_back(std::move(d));
    list_ = std::move(next);
  }
  // Removes the last occurrence; one that is not there leaves the list as it is.
  void Remove(const Delegate<Args...>& d) { list_ = Without(list_, d); }
  bool Empty() const { return !list_ || list_->empty(); }
  void Invoke(Args... args) const {
    std::shared_ptr<const List> snapshot = list_;
    if (snapshot)
      for (const auto& d : *snapshot) d(args...);
  }

  static std::shared_ptr<const List> Without(const std::shared_ptr<const List>& list, const Delegate<Args...>& d) {
    if (!list) return list;
    for (size_t i = list->size(); i-- > 0;) {
      if ((*list)[i] == d) {
        auto next = std::make_shared<List>(*list);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        return next;
      }
    }
    return list;
  }

private:
  std::shared_ptr<const List> list_;
};

// A multicast delegate whose add and remove are safe from any thread (compare-and-swap on
// the list); it is invoked on the main thread.
template <typename... Args>
class AtomicMulticastDelegate {
public:
  using List = typename MulticastDelegate<Args...>::List;

  void Add(Delegate<Args...> d) {
    std::shared_ptr<const List> cur = list_.load();
    std::shared_ptr<const List> next;
    do {
      auto grown = std::make_shared<List>(cur ? *cur : List{});
      grown->push_back(d);
      next = std::move(grown);
    } while (!list_.compare_exchange_weak(cur, next));
  }
  void Remove(const Delegate<Args...>& d) {
    std::shared_ptr<const List> cur = list_.load();
    std::shared_ptr<const List> next;
    do {
      next = MulticastDelegate<Args...>::Without(cur, d);
      if (next == cur) return;
    } while (!list_.compare_exchange_weak(cur, next));
  }
  bool Empty() const {
    auto cur = list_.load();
    return !cur || cur->empty();
  }
  void Invoke(Args... args) const {
    std::shared_ptr<const List> snapshot = list_.load();
    if (snapshot)
      for (const auto& d : *snapshot) d(args...);
  }

private:
  std::atomic<std::shared_ptr<const List>> list_;
};
