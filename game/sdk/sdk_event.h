#pragma once
// A process-wide event: subscribers are called in the order they subscribed; each raise works
// on the list as it stood when it began, so a subscriber may unsubscribe itself safely.
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace Tandri {

template <typename... A>
class SdkEvent {
public:
  using Handler = std::function<void(A...)>;

  // Returns a token for Unsubscribe; a null handler is not added and gets 0.
  int Subscribe(Handler h) {
    if (!h) return 0;
    std::lock_guard lock(mu_);
    int token = ++next_;
    handlers_.emplace_back(token, std::move(h));
    return token;
  }
  void Unsubscribe(int token) {
    std::lock_guard lock(mu_);
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
      if (it->first == token) {
        handlers_.erase(it);
        return;
      }
    }
  }
  void Invoke(A... a) {
    std::vector<std::pair<int, Handler>> snapshot;
    {
      std::lock_guard lock(mu_);
      snapshot = handlers_;
    }
    for (auto& [token, h] : snapshot) h(a...);
  }
  size_t Count() const {
    std::lock_guard lock(mu_);
    return handlers_.size();
  }
  void Clear() {
    std::lock_guard lock(mu_);
    handlers_.clear();
  }

private:
  mutable std::mutex mu_;
  int next_ = 0;
  std::vector<std::pair<int, Handler>> handlers_;
};

}  // namespace Tandri
