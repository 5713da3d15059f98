#pragma once
// A list of listeners, like the editor-wired events of buttons and sliders. A listener
// added or removed while the event runs takes effect from the next call.
#include <functional>
#include <utility>
#include <vector>

namespace lb {

template <typename... Args>
class UIEvent {
public:
  using Fn = std::function<void(Args...)>;
  int AddListener(Fn fn) {
    listeners_.emplace_back(++next_, std::move(fn));
    return next_;
  }
  void RemoveListener(int id) { std::erase_if(listeners_, [id](const auto& p) { return p.first == id; }); }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  void Invoke(Args... args) {
    auto copy = listeners_;
    for (auto& [id, fn] : copy)
      if (fn) fn(args...);
  }

private:
  std::vector<std::pair<int, Fn>> listeners_;
  int next_ = 0;
};

}  // namespace lb
