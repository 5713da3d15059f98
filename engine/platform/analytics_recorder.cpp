/*
 * Writes each analytics line to a file for its day and, when an upload address is set, also queues
 * it in memory and in an outbox file for sending in batches. Record hands the appending to the
 * background worker, while Poll decides on the main thread when a batch is due and keeps one send
 * in flight at a time. OnSent either removes the accepted lines and rewrites the outbox file, or
 * keeps them and sets a growing wait before the next try.
 */
#include "engine/platform/analytics_recorder.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/storage/background_worker.h"
#include "engine/storage/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <sstream>
#include <system_error>
#include <vector>

namespace lb {
namespace fs = std::filesystem;
namespace {

constexpr const char* kOutbox = "outbox.jsonl";

bool AppendLine(const fs::path& file, const std::string& line) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::string data = line + "\n";
  size_t off = 0;
  bool ok = true;
  // write may take only part of the data, so the rest is offered again until all of it is out.
  while (off < data.size()) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    if (n <= 0) {
      ok = false;
      break;
    }
    off += static_cast<size_t>(n);
  }
  ::close(fd);
  return ok;
}

// Day files beyond the folder's cap go, oldest first; today's file stays.
void TrimFolder(const fs::path& folder, const std::string& keep, std::uintmax_t cap) {
  std::error_code ec;
  // The map sorts by name, and the date in the name runs from year to day, so walking it meets the
  // oldest day first. With days of 10, 12 and 14 MB and a cap of 32, removing the first leaves 26
  // and the loop stops.
  std::map<std::string, std::uintmax_t> days;
  std::uintmax_t total = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // The outbox lacks this prefix, so it is neither counted nor removed; the \".full\" markers
    // have it and go like day files.
    if (name.rfind("events-", 0) != 0) continue;
    std::uintmax_t size = it->file_size(ec);
    if (ec) {
      ec.clear();
      continue;
    }
    days[name] = size;
    total += size;
  }
  for (auto& [name, size] : days) {
    if (total <= cap) break;
    if (name == keep) continue;
    fs::remove(folder / name, ec);
    total -= size;
  }
}

}  // namespace

AnalyticsRecorder::AnalyticsRecorder(Settings settings) : settings_(std::move(settings)) {
  std::error_code ec;
  fs::create_directories(settings_.folder, ec);
  if (!settings_.uploadUrl.empty()) LoadOutbox();
}

AnalyticsRecorder::~AnalyticsRecorder() {
  // The callback of the send holds a plain pointer to this recorder, so the transfer is aborted
  // before the members go.
  if (inFlight_) inFlight_->Abort();
}

std::string AnalyticsRecorder::DayFileName(std::chrono::system_clock::time_point when) {
  std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "events-%Y-%m-%d.jsonl", &tm);
  return buf;
}

void AnalyticsRecorder::LoadOutbox() {
  auto text = ReadFile(settings_.folder / kOutbox);
  if (!text) return;
  std::istringstream in(*text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) outbox_.push_back(line);
  }
}

void AnalyticsRecorder::Record(const std::string& line, std::chrono::system_clock::time_point when) {
  std::string day = DayFileName(when);
  fs::path folder = settings_.folder;
  std::uintmax_t maxFile = settings_.maxFileBytes, maxFolder = settings_.maxFolderBytes;
  bool upload = !settings_.uploadUrl.empty();
  // The folder is listed for its cap only now and then, not for every event.
  bool trim = day != lastDay_ || ++sinceTrim_ >= kTrimEvery;
  if (trim) sinceTrim_ = 0;
  lastDay_ = day;
  // Everything is captured by value: the job runs on another thread and must not touch the
  // recorder's members.
  BackgroundWorker::Post([folder, day, line, maxFile, maxFolder, upload, trim] {
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::path file = folder / day;
    std::uintmax_t size = fs::file_size(file, ec);
    // A day file that does not exist yet reports an error here and counts as empty.
    if (ec) size = 0;
    // The 1 is for the line break: with a cap of 100 and 90 bytes in the file, a line of 10 is
    // refused and one of 9 still fits.
    if (size + line.size() + 1 > maxFile) {
      // Only once per day file: it stays readable instead of growing without end.
      if (size <= maxFile && !fs::exists(folder / (day + ".full"), ec)) {
        WriteFileAtomic(folder / (day + ".full"), "");
        Log::Warning("analytics file {0} reached its cap of {1} bytes; later events of the day are not written",
                     file.string(), maxFile);
      }
    } else if (!AppendLine(file, line)) {
      Log::Error("cannot append to the analytics file {0}", file.string());
    }
    if (upload && !AppendLine(folder / kOutbox, line)) Log::Error("cannot append to the analytics outbox");
    if (trim) TrimFolder(folder, day, maxFolder);
  });
  if (!upload) return;
  outbox_.push_back(line);
  if (outbox_.size() > settings_.maxOutboxLines) {
    outbox_.pop_front();
    if (!warnedFull_) Log::Warning("analytics outbox full: the oldest unsent lines are dropped (the day files keep them)");
    warnedFull_ = true;
  }
}

void AnalyticsRecorder::Poll(double now) {
  if (settings_.uploadUrl.empty() || inFlight_ || outbox_.empty()) {
    if (outbox_.empty()) firstPending_ = -1;
    return;
  }
  // The wait is counted from the first Poll that sees a pending line, because Record is not given
  // this clock.
  if (firstPending_ < 0) firstPending_ = now;
  if (now < nextAttempt_) return;
  bool full = outbox_.size() >= settings_.batchSize;
  // After a failure nextAttempt_ alone sets the pace, so a part batch does not wait for
  // flushSeconds on top of it.
  bool waited = now - firstPending_ >= settings_.flushSeconds || backoff_ > 0;
  if (full || waited) Send(now);
}

void AnalyticsRecorder::Send(double now) {
  size_t count = std::min(outbox_.size(), settings_.batchSize);
  std::string body;
  for (size_t i = 0; i < count; ++i) body += outbox_[i] + "\n";
  inFlight_ = WebRequest::Post(settings_.uploadUrl, body, "application/x-ndjson");
  inFlight_->SetTimeout(settings_.timeoutSeconds);
  inFlight_->SetStallTimeout(settings_.stallSeconds);
  // Only the status matters: an endless answer must not grow in memory, and a redirect (a
  // login portal) would turn the send into a GET that answers 200 with the lines unsent.
  inFlight_->SetMaxBodyBytes(64 << 10);
  inFlight_->SetRedirectLimit(0);
  (void)now;
  inFlight_->SendWebRequest([this, count](WebRequest& r) {
    // The whole division accepts 200 to 299; a 302 gives 3 and counts as failed.
    bool ok = r.result() == WebRequestResult::Success && r.responseCode() / 100 == 2;
    std::string why = r.error().empty() ? "HTTP " + std::to_string(r.responseCode()) : r.error();
    // What is needed from r is read before this lets go of the request, and OnSent then finds no
    // send in flight.
    inFlight_.reset();
    OnSent(count, ok, Time::unscaledTimeAsDouble(), why);
  });
}

void AnalyticsRecorder::OnSent(size_t count, bool ok, double now, const std::string& why) {
  if (!ok) {
    // With the default settings the waits are 2, 4, 8 and so on up to 256 seconds, then 300 for
    // each further failure.
    backoff_ = backoff_ <= 0 ? settings_.firstBackoffSeconds : std::min(backoff_ * 2, settings_.maxBackoffSeconds);
    nextAttempt_ = now + backoff_;
    Log::Warning("analytics upload failed ({0}); {1} lines kept, next try in {2} s", why, outbox_.size(), backoff_);
    return;
  }
  backoff_ = 0;
  nextAttempt_ = 0;
  count = std::min(count, outbox_.size());
  outbox_.erase(outbox_.begin(), outbox_.begin() + static_cast<std::ptrdiff_t>(count));
  // Lines left over start a new wait from now, unless they already fill a batch.
  firstPending_ = outbox_.empty() ? -1 : now;
  std::string rest;
  for (const auto& l : outbox_) rest += l + "\n";
  // Appending cannot take lines away, so the file is written anew with what is still unsent.
  WriteFileAtomicAsync(settings_.folder / kOutbox, std::move(rest));
}

}  // namespace lb
