#include "engine/core/main_thread.h"

#include "engine/core/log.h"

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
  // Drains what the work itself posts too (task chains finish in one frame), with a bound
  // so that a task that keeps re-posting cannot hang the frame.
  constexpr int kMaxRounds = 64;
  int ran = 0;
  for (int round = 0; round < kMaxRounds; ++round) {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard lock(gMutex);
      batch.swap(gPending);
    }
    if (batch.empty()) return ran;
    for (auto& fn : batch) fn();
    ran += static_cast<int>(batch.size());
  }
  size_t left = 0;
  {
    std::lock_guard lock(gMutex);
    left = gPending.size();
  }
  if (left > 0) {
    static EarlyStop stop("main-thread work of one frame");
    stop.Hit(fmt::format("{0} posted calls left for the next frame after {1} rounds", left, kMaxRounds));
  }
  return ran;
}

void MainThread::Clear() {
  std::lock_guard lock(gMutex);
  gPending.clear();
}

bool MainThread::IsMainThread() { return std::this_thread::get_id() == gMainId; }
void MainThread::BindToCurrentThread() { gMainId = std::this_thread::get_id(); }

}  // namespace lb
