/*
 * Sends each line that passes the minimum level to stderr, unless that is turned off, and to the
 * added sinks. Log::Write holds one mutex for the whole delivery, so lines from several threads do
 * not mix, but a sink's Write must not log in turn: the mutex is not recursive. LogCapture works
 * through such a sink, added and removed with its own lifetime.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace lb {
namespace {

class StderrSink : public LogSink {
public:
  void Write(LogLevel level, std::string_view line) override {
    // The precision argument is needed because a string_view need not end in a null character.
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level).data(), static_cast<int>(line.size()), line.data());
  }
};

class FileSink : public LogSink {
public:
  explicit FileSink(FILE* f) : f_(f) {}
  ~FileSink() override { std::fclose(f_); }
  void Write(LogLevel level, std::string_view line) override {
    std::fprintf(f_, "[%s] %.*s\n", LogLevelName(level).data(), static_cast<int>(line.size()), line.data());
    // Flushed per line, so the last lines are in the file even if the process crashes.
    std::fflush(f_);
  }
private:
  FILE* f_;
};

struct LogState {
  std::mutex mutex;
  std::vector<std::shared_ptr<LogSink>> sinks;
  std::shared_ptr<LogSink> stderrSink = std::make_shared<StderrSink>();
  bool stderrOn = true;
  // Atomic, so the level can be tested without taking the mutex.
  std::atomic<LogLevel> minLevel{LogLevel::Debug};
};

LogState& State() {
  static LogState* state = new LogState();  // never destroyed: logging may happen during static teardown
  return *state;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::SetMinLevel(LogLevel level) { State().minLevel = level; }
LogLevel Log::MinLevel() { return State().minLevel; }

void Log::AddSink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(State().mutex);
  State().sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
  std::lock_guard lock(State().mutex);
  auto& s = State().sinks;
  s.erase(std::remove(s.begin(), s.end(), sink), s.end());
}

void Log::SetStderr(bool on) {
  std::lock_guard lock(State().mutex);
  State().stderrOn = on;
}

bool Log::AddFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return false;
  AddSink(std::make_shared<FileSink>(f));
  return true;
}

void Log::Write(LogLevel level, std::string_view line) {
  auto& st = State();
  if (level < st.minLevel) return;
  std::lock_guard lock(st.mutex);
  if (st.stderrOn) st.stderrSink->Write(level, line);
  for (auto& sink : st.sinks) sink->Write(level, line);
}

class LogCapture::Sink : public LogSink {
public:
  void Write(LogLevel level, std::string_view line) override {
    std::lock_guard lock(mutex);
    lines.push_back({level, std::string(line)});
  }
  // Needed besides the log's own mutex, because Lines, Count and Clear do not take that one while
  // other threads may be writing.
  mutable std::mutex mutex;
  std::vector<LogCapture::Line> lines;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { Log::AddSink(sink_); }
LogCapture::~LogCapture() { Log::RemoveSink(sink_); }

std::vector<LogCapture::Line> LogCapture::Lines() const {
  std::lock_guard lock(sink_->mutex);
  return sink_->lines;
}

std::vector<std::string> LogCapture::Texts() const {
  std::vector<std::string> out;
  for (auto& l : Lines()) out.push_back(l.text);
  return out;
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

// Counts lines, not occurrences: a line holding the fragment twice adds one, and an empty fragment
// matches every line.
size_t LogCapture::Count(std::string_view fragment) const {
  std::lock_guard lock(sink_->mutex);
  return static_cast<size_t>(std::count_if(sink_->lines.begin(), sink_->lines.end(),
      [&](const Line& l) { return l.text.find(fragment) != std::string::npos; }));
}

void LogCapture::Clear() {
  std::lock_guard lock(sink_->mutex);
  sink_->lines.clear();
}

void EarlyStop::Hit(std::string_view detail) {
  ++hits_;
  // Zero only for powers of two: 4 & 3 is 0 and logs, 6 & 5 is 4 and stays silent. hits_ has no
  // lock, so calls on one EarlyStop must not overlap.
  if ((hits_ & (hits_ - 1)) == 0) Log::Warning("{0} stopped early ({1}; {2} times so far)", what_, detail, hits_);
}

}  // namespace lb
