#include "engine/core/static_reset.h"

#include <mutex>
#include <vector>

namespace lb {
namespace {
struct Resets {
  std::mutex mutex;
  std::vector<std::function<void()>> list;
};
// Made on first use, so statics of any file may register during static initialisation.
Resets& All() {
  static Resets r;
  return r;
}
}  // namespace

void ResetAtShutdown(std::function<void()> reset) {
  std::lock_guard lock(All().mutex);
  All().list.push_back(std::move(reset));
}

void RunShutdownResets() {
  std::vector<std::function<void()>> list;
  {
    std::lock_guard lock(All().mutex);
    list = All().list;
  }
  for (auto& reset : list) reset();
}

}  // namespace lb
