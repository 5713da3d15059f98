#pragma once
// The one worker thread for file reads, writes and decoding. Jobs run in the order they
// were posted; a job hands its result to the game with lb::MainThread::Post.
#include <filesystem>
#include <functional>
#include <string>

namespace lb {

class BackgroundWorker {
public:
  // Safe from any thread. The thread starts on the first job.
  static void Post(std::function<void()> job);
  // Blocks until every job posted so far has run (tests, shutdown, Save on quit).
  static void WaitIdle();
};

// Writes the file on the worker; `done(ok)` runs later on the main thread, if given.
void WriteFileAtomicAsync(std::filesystem::path path, std::string bytes, std::function<void(bool)> done = {});

}  // namespace lb
