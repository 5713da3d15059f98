/*
 * Checks object keys, keeps objects as files under a root folder, and runs a store's blocking
 * transfers in the background. FolderStore maps a key straight to a path, so each call checks its
 * key or prefix before touching the disk. ObjectStorageClient queues transfers as jobs for one
 * Worker thread, which runs them in order and posts progress and results to the main thread. The
 * client's mutex guards the queue, while an atomic flag lets the destructor stop a transfer that
 * is already running.
 */
#include "engine/net/object_storage.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/main_thread.h"
#include "engine/storage/file_io.h"

namespace fs = std::filesystem;

namespace lb {

bool IsSafeObjectKey(std::string_view key) {
  if (key.empty() || key.size() > 1024 || key.front() == '/') return false;
  size_t start = 0;
  // The bound includes key.size() so that a trailing slash yields one last empty part: "a/" gives
  // "a" and then "", which is refused.
  while (start <= key.size()) {
    size_t end = key.find('/', start);
    if (end == std::string_view::npos) end = key.size();
    std::string_view part = key.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    // The cast keeps UTF-8 bytes from 0x80 up out of the control range; as signed chars they would
    // be negative and count as below 0x20.
    for (char c : part)
      if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    start = end + 1;
  }
  return true;
}

namespace {

// Same rule as keys, but a prefix may be empty or end in '/'.
bool IsSafePrefix(std::string_view prefix) {
  if (prefix.empty()) return true;
  // Just one slash is taken off, so "a/" is checked as "a", while "/" and "a//" are still refused.
  if (prefix.back() == '/') prefix.remove_suffix(1);
  return IsSafeObjectKey(prefix);
}

ObjectResult BadKey(std::string_view key) {
  return ObjectResult::Fail(ObjectResult::Kind::Client, "unsafe object key \"" + std::string(key) + "\"");
}

// Copies `from` to a temporary file beside `to`, then renames it over `to` if the check passes.
bool CopyAtomic(const fs::path& from, const fs::path& to, const ObjectProgress& progress, std::string* error,
                const ObjectCheck& check = {}) {
  std::error_code ec;
  // An error here is not looked at, because opening the temporary file then fails and reports it.
  fs::create_directories(to.parent_path(), ec);
  std::ifstream in(from, std::ios::binary);
  if (!in) {
    *error = "cannot read " + from.string();
    return false;
  }
  const uint64_t total = fs::file_size(from, ec);
  fs::path tmp = to;
  // The temporary file sits in the target's folder because a rename replaces a file in one step
  // only within one file system. The thread's hash helps keep parallel copies to the same target
  // apart. Walk hides names containing ".part-", so change both together.
  tmp += ".part-" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()) % 1000000);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      *error = "cannot write " + tmp.string();
      return false;
    }
    std::vector<char> buf(1 << 16);
    uint64_t done = 0;
    while (in) {
      in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
      // The last read is usually short and sets the stream's fail state, yet its bytes still
      // count: 100000 bytes arrive as 65536 and then 34464. The loop condition ends the copy after
      // that.
      const auto n = in.gcount();
      if (n <= 0) break;
      out.write(buf.data(), n);
      done += static_cast<uint64_t>(n);
      if (progress && !progress(done, total)) {
        out.close();
        fs::remove(tmp, ec);
        *error = "stopped";
        return false;
      }
    }
    out.flush();
    // Flushing first makes a full disk show up here, before the rename. Only bad() is asked of the
    // input, since reaching its end also sets the fail bit.
    if (!out || in.bad()) {
      out.close();
      fs::remove(tmp, ec);
      *error = "write failed: " + tmp.string();
      return false;
    }
  }
  // The output stream was closed by the end of its block, so the check reads the complete file.
  // Until the rename below, the earlier file at `to` is untouched.
  if (check) {
    if (std::string why = check(tmp); !why.empty()) {
      fs::remove(tmp, ec);
      *error = why;
      return false;
    }
  }
  fs::rename(tmp, to, ec);
  if (ec) {
    fs::remove(tmp, ec);
    *error = "cannot rename into " + to.string();
    return false;
  }
  return true;
}

// Holds nothing but the root path, which doesn't change after construction, so calls share no
// state that would need a lock.
class FolderStore final : public ObjectStore {
public:
  explicit FolderStore(fs::path root) : root_(std::move(root)) {}

  ObjectResult PutFile(const std::string& key, const fs::path& file, const ObjectProgress& progress) override {
    if (!IsSafeObjectKey(key)) return BadKey(key);
    std::string error;
    if (!CopyAtomic(file, root_ / key, progress, &error)) return ObjectResult::Fail(ObjectResult::Kind::Client, error);
    return {};
  }

  ObjectResult PutBytes(const std::string& key, std::string_view bytes) override {
    if (!IsSafeObjectKey(key)) return BadKey(key);
    if (!WriteFileAtomic(root_ / key, bytes)) return ObjectResult::Fail(ObjectResult::Kind::Client, "cannot write " + key);
    return {};
  }

  ObjectResult GetFile(const std::string& key, const fs::path& file, const ObjectProgress& progress,
                       const ObjectCheck& check) override {
    if (!IsSafeObjectKey(key)) return BadKey(key);
    const fs::path from = root_ / key;
    std::error_code ec;
    // Asked before copying so that a missing object, or a key that names a folder, answers
    // NotFound with 404 as an HTTP store would, and not as a local copy error.
    if (!fs::is_regular_file(from, ec)) return ObjectResult::Fail(ObjectResult::Kind::NotFound, "no object " + key, 404);
    std::string error;
    if (!CopyAtomic(from, file, progress, &error, check)) return ObjectResult::Fail(ObjectResult::Kind::Client, error);
    return {};
  }

  ObjectResult GetBytes(const std::string& key, std::string* bytes) override {
    if (!IsSafeObjectKey(key)) return BadKey(key);
    auto text = ReadFile(root_ / key);
    if (!text) return ObjectResult::Fail(ObjectResult::Kind::NotFound, "no object " + key, 404);
    *bytes = std::move(*text);
    return {};
  }

  ObjectResult List(const std::string& prefix, const ObjectPage& page) override {
    // For the prefix "a/b" the walk starts in folder "a/" and keeps keys such as "a/b.json" and
    // "a/bc/d". A folder that doesn't exist gives an empty listing and an Ok result.
    if (!IsSafePrefix(prefix)) return BadKey(prefix);
    // Start in the deepest folder the prefix names whole; the rest filters names.
    const size_t slash = prefix.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : prefix.substr(0, slash + 1);
    std::vector<ObjectEntry> batch;
    bool go = true;
    Walk(root_ / folder, folder, prefix, batch, page, go);
    // Walk hands over full pages itself, so this sends the rest: 2500 keys arrive as 1000, 1000
    // and 500. Nothing more is sent once the callback has returned false.
    if (go && !batch.empty()) page(batch);
    return {};
  }

  std::string Describe() const override { return "folder " + root_.string(); }

private:
  static constexpr size_t kPage = 1000;

  // Depth first, each folder's names sorted, so memory holds one folder's names at a time.
  void Walk(const fs::path& dir, const std::string& keyDir, const std::string& prefix, std::vector<ObjectEntry>& batch,
            const ObjectPage& page, bool& go) {
    std::error_code ec;
    std::vector<std::pair<std::string, bool>> names;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      if (name.find(".part-") != std::string::npos) continue;  // a copy still being written
      std::error_code tec;
      const bool isDir = it->is_directory(tec);
      if (!isDir && !it->is_regular_file(tec)) continue;
      names.emplace_back(std::move(name), isDir);
    }
    // Sorting is by name within a folder, not by whole key: folder "a" comes before "a.txt",
    // although the key "a.txt" sorts before "a/x".
    std::sort(names.begin(), names.end());
    for (const auto& [name, isDir] : names) {
      if (!go) return;
      const std::string key = keyDir + name;
      if (isDir) {
        // The comparison covers the shorter length, because the folder may be above or below the
        // end of the prefix. With the prefix "a/b/c", the folder "a/b/" matches on four characters
        // and is entered, while "a/x/" is skipped.
        const std::string sub = key + "/";
        // Only folders that can hold keys with the prefix.
        if (sub.compare(0, std::min(sub.size(), prefix.size()), prefix, 0, std::min(sub.size(), prefix.size())) != 0) continue;
        Walk(dir / name, sub, prefix, batch, page, go);
        continue;
      }
      if (key.compare(0, prefix.size(), prefix) != 0) continue;
      std::error_code sec;
      batch.push_back({key, static_cast<uint64_t>(fs::file_size(dir / name, sec))});
      if (batch.size() == kPage) {
        // The span given to the callback points into `batch`, which is cleared next, so a callback
        // must copy what it wants to keep.
        go = page(batch);
        batch.clear();
      }
    }
  }

  fs::path root_;
};

}  // namespace

std::unique_ptr<ObjectStore> MakeFolderStore(fs::path root) { return std::make_unique<FolderStore>(std::move(root)); }

// One thread per client, so a slow transfer never holds up the file-write worker.
struct ObjectStorageClient::Worker {
  // Guards jobs, stopping and busy. `cancel` is atomic instead, because a running transfer reads
  // it without taking the lock.
  std::mutex mutex;
  std::condition_variable wake, idle;
  std::deque<std::function<void()>> jobs;
  bool stopping = false;
  bool busy = false;
  std::atomic<bool> cancel{false};
  std::thread thread;

  void Run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return stopping || !jobs.empty(); });
        // Stopping wins over queued jobs, so they are dropped rather than finished.
        if (stopping) return;
        job = std::move(jobs.front());
        jobs.pop_front();
        // Set under the same lock as the pop; otherwise WaitIdle could see an empty queue and no
        // busy worker while a job is about to start.
        busy = true;
      }
      // Runs without the lock, so new transfers can be queued during a long one.
      job();
      std::lock_guard lock(mutex);
      busy = false;
      idle.notify_all();
    }
  }
};

ObjectStorageClient::ObjectStorageClient(std::shared_ptr<ObjectStore> store)
    : store_(std::move(store)), worker_(std::make_shared<Worker>()) {
  // The thread and the jobs hold a plain pointer to the worker, which stays valid because the
  // destructor joins before worker_ is released.
  worker_->thread = std::thread([w = worker_.get()] { w->Run(); });
}

// Clears the queue, then raises `cancel` so that the running transfer stops at its next progress
// call, and then waits for the thread. It can therefore block until that call comes.
ObjectStorageClient::~ObjectStorageClient() {
  {
    std::lock_guard lock(worker_->mutex);
    worker_->stopping = true;
    worker_->jobs.clear();
  }
  worker_->cancel = true;
  worker_->wake.notify_all();
  if (worker_->thread.joinable()) worker_->thread.join();
}

namespace {

// Progress is posted to the main thread at most once per percent, and always at the end.
ObjectProgress MainThreadProgress(ObjectStorageClient::Progress progress, std::atomic<bool>* cancel) {
  // Starts at the largest value, which no real step equals, so the first call is posted too.
  auto last = std::make_shared<uint64_t>(~uint64_t{0});
  return [progress = std::move(progress), cancel, last](uint64_t done, uint64_t total) {
    if (*cancel) return false;
    if (!progress) return true;
    // With a known size the step is the percentage: 50 of 200 bytes is 25. With an unknown size it
    // grows by one for each 64 KiB.
    const uint64_t step = total ? done * 100 / total : done >> 16;
    if (step != *last) {
      *last = step;
      MainThread::Post([progress, done, total] { progress(done, total); });
    }
    return true;
  };
}

}  // namespace

void ObjectStorageClient::PutFile(std::string key, fs::path file, Progress progress, Done done) {
  std::lock_guard lock(worker_->mutex);
  worker_->jobs.push_back([store = store_, w = worker_.get(), key = std::move(key), file = std::move(file),
                           progress = std::move(progress), done = std::move(done)]() mutable {
    ObjectResult r = store->PutFile(key, file, MainThreadProgress(std::move(progress), &w->cancel));
    // Not posted after a cancel, so a result that comes in during destruction is dropped. The job
    // runs once and may therefore move its callbacks out.
    if (done && !w->cancel) MainThread::Post([done = std::move(done), r] { done(r); });
  });
  worker_->wake.notify_one();
}

void ObjectStorageClient::GetFile(std::string key, fs::path file, Progress progress, Done done, ObjectCheck check) {
  std::lock_guard lock(worker_->mutex);
  worker_->jobs.push_back([store = store_, w = worker_.get(), key = std::move(key), file = std::move(file),
                           progress = std::move(progress), done = std::move(done), check = std::move(check)]() mutable {
    ObjectResult r = store->GetFile(key, file, MainThreadProgress(std::move(progress), &w->cancel), check);
    if (done && !w->cancel) MainThread::Post([done = std::move(done), r] { done(r); });
  });
  worker_->wake.notify_one();
}

void ObjectStorageClient::WaitIdle() {
  std::unique_lock lock(worker_->mutex);
  // The answers have been posted by then, but may still be waiting for the main thread to run
  // them.
  worker_->idle.wait(lock, [this] { return worker_->jobs.empty() && !worker_->busy; });
}

}  // namespace lb
