#pragma once
// A callback that may be answered from two sources (a reply and a time-out); Invoke with
// clear set makes sure only the first one gets through.
#include <functional>
#include <utility>

namespace Tandri {

template <typename T>
class ActionHandler {
public:
  ActionHandler() = default;
  explicit ActionHandler(std::function<void(T)> action) : action_(std::move(action)) {}

  void Set(std::function<void(T)> action) { action_ = std::move(action); }
  bool HasAction() const { return static_cast<bool>(action_); }

  void Invoke(T value, bool clear) {
    if (!action_) return;
    // Moved out first, so the callback may set a new action or drop this holder safely.
    auto action = clear ? std::exchange(action_, nullptr) : action_;
    action(std::move(value));
  }

private:
  std::function<void(T)> action_;
};

}  // namespace Tandri
