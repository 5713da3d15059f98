#pragma once
// Work posted from other threads (file writes, decoding, transfers) runs on the main
// thread, at the task-continuation point of the frame.
#include <functional>

namespace lb {

class MainThread {
public:
  // Safe from any thread.
  static void Post(std::function<void()> fn);
  // Runs everything posted so far; the frame loop calls it. Returns how many ran.
  static int RunPending();
  static bool IsMainThread();
  // Drops everything pending (engine teardown between tests).
  static void Clear();
  // The thread that calls this becomes the main thread (the engine does at start).
  static void BindToCurrentThread();
};

}  // namespace lb
