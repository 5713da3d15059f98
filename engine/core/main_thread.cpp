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
  // Drains what the work itself posts too (task chains finish in one frame), with a bound
  // so that a task that keeps re-posting cannot hang the frame.
  int ran = 0;
  for (int round = 0; round < 64; ++round) {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard lock(gMutex);
      batch.swap(gPending);
    }
    if (batch.empty()) break;
    for (auto& fn : batch) fn();
    ran += static_cast<int>(batch.size());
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
