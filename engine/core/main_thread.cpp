#include "engine/core/main_thread.h"

#include <mutex>
#include <thread>
#include <vector>

namespace lb {
namespace {
std::mutex gMutex;
std::vector<std::function<void()>> gPending;
std::thread::id gMainId = std::this_thread::get_id();
}  // namespace

void MainThread::Post(std::function<void()> fn) {
  std::lock_guard lock(gMutex);
  gPending.push_back(std::move(fn));
}

int MainThread::RunPending() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(gMutex);
    batch.swap(gPending);
  }
  for (auto& fn : batch) fn();
  return static_cast<int>(batch.size());
}

bool MainThread::IsMainThread() { return std::this_thread::get_id() == gMainId; }
void MainThread::BindToCurrentThread() { gMainId = std::this_thread::get_id(); }

}  // namespace lb
