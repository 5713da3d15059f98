/*
 * Runs posted jobs one at a time on a single thread, with one mutex guarding the queue, the flags
 * and the thread's start. Posting wakes the loop, which runs each job unlocked and signals waiters
 * once the queue is empty. The asynchronous file write is one such job and passes its result on
 * through the main thread's queue.
 */
#include "engine/storage/background_worker.h"

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/storage/file_io.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace lb {
namespace {

class Worker {
public:
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Post(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      // Once the destructor has set the flag a job is dropped, as the loop may already have ended.
      if (stopping_) return;
      queue_.push_back(std::move(job));
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
  }

  void WaitIdle() {
    std::unique_lock lock(mutex_);
    // A running job has already left the queue, so busy_ must be checked too. Calling this from
    // inside a job would wait forever.
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
  }

private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Finish what was queued before shutdown: those are file writes the player expects kept.
      if (queue_.empty()) return;
      auto job = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
      // Unlocked so that a job, or another thread, can post while it runs.
      lock.unlock();
      // An exception leaving the thread function would terminate the process.
      try {
        job();
      } catch (const std::exception& e) {
        Log::Error("background job failed: {0}", e.what());
      } catch (...) {
        Log::Error("background job failed");
      }
      lock.lock();
      busy_ = false;
      if (queue_.empty()) idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

Worker& TheWorker() {
  static Worker worker;
  return worker;
}

}  // namespace

void BackgroundWorker::Post(std::function<void()> job) { TheWorker().Post(std::move(job)); }
void BackgroundWorker::WaitIdle() { TheWorker().WaitIdle(); }

void WriteFileAtomicAsync(std::filesystem::path path, std::string bytes, std::function<void(bool)> done) {
  BackgroundWorker::Post([path = std::move(path), bytes = std::move(bytes), done = std::move(done)]() mutable {
    bool ok = WriteFileAtomic(path, bytes);
    if (done) MainThread::Post([done = std::move(done), ok] { done(ok); });
  });
}

}  // namespace lb
