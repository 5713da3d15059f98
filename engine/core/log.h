#pragma once
// Engine log: levels, pluggable sinks, fmt-style "{0}" positional placeholders.
#include <fmt/format.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lb {

enum class LogLevel { Debug, Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

class LogSink {
public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view line) = 0;
};

class Log {
public:
  // Lines below this level are dropped before formatting.
  static void SetMinLevel(LogLevel level);
  static LogLevel MinLevel();

  static void AddSink(std::shared_ptr<LogSink> sink);
  static void RemoveSink(const std::shared_ptr<LogSink>& sink);
  // Turns the default stderr sink on or off (tests and --json runs keep stdout/stderr clean).
  static void SetStderr(bool on);
  // Adds a sink that appends to a file; returns false when the file cannot be opened.
  static bool AddFile(const std::string& path);

  static void Write(LogLevel level, std::string_view line);

  template <typename... A> static void Debug(std::string_view f, A&&... a) { Emit(LogLevel::Debug, f, std::forward<A>(a)...); }
  template <typename... A> static void Info(std::string_view f, A&&... a) { Emit(LogLevel::Info, f, std::forward<A>(a)...); }
  template <typename... A> static void Warning(std::string_view f, A&&... a) { Emit(LogLevel::Warning, f, std::forward<A>(a)...); }
  template <typename... A> static void Error(std::string_view f, A&&... a) { Emit(LogLevel::Error, f, std::forward<A>(a)...); }

private:
  template <typename... A> static void Emit(LogLevel level, std::string_view f, A&&... a) {
    if (level < MinLevel()) return;
    if constexpr (sizeof...(A) == 0) {
      Write(level, f);
    } else {
      Write(level, fmt::vformat(f, fmt::make_format_args(a...)));
    }
  }
};

// A cap that stopped work early (destroy rounds, fixed steps, posted-work rounds): every hit
// is counted and the 1st, 2nd, 4th, 8th ... is logged as a warning, so a cap that bites
// every frame stays visible without flooding the log.
class EarlyStop {
public:
  explicit EarlyStop(std::string_view what) : what_(what) {}
  // `detail` says what was left over ("3 objects still to destroy").
  void Hit(std::string_view detail);
  long long hits() const { return hits_; }

private:
  std::string what_;
  long long hits_ = 0;
};

// Collects every line while alive; for tests that check what was logged.
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  struct Line { LogLevel level; std::string text; };
  std::vector<Line> Lines() const;
  std::vector<std::string> Texts() const;
  bool Contains(std::string_view fragment) const;
  size_t Count(std::string_view fragment) const;
  void Clear();

private:
  class Sink;
  std::shared_ptr<Sink> sink_;
};

}  // namespace lb
