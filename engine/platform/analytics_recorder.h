#pragma once
// Where the desktop host puts analytics: one JSON line per event in
// "<folder>/events-YYYY-MM-DD.jsonl" (UTC day), and, when an address is set, the same lines
// sent there in batches. Files are written on the background worker and sends run on the
// frame loop's transfers, so recording never blocks a frame. Lines waiting to be sent are
// kept in "outbox.jsonl" until the server takes them, so a failed send or a restart loses
// none. Main thread only.
#include "engine/net/web_request.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>

namespace lb {

class AnalyticsRecorder {
public:
  struct Settings {
    std::filesystem::path folder;
    std::string uploadUrl;                       // empty: files only
    std::uintmax_t maxFileBytes = 8u << 20;      // a day's file stops growing here
    std::uintmax_t maxFolderBytes = 32u << 20;   // older days go first beyond this
    size_t batchSize = 50;
    double flushSeconds = 5;                     // a part batch goes after this long
    double firstBackoffSeconds = 2;
    double maxBackoffSeconds = 300;
    size_t maxOutboxLines = 100000;              // the oldest unsent lines go beyond this
    int timeoutSeconds = 30;                     // for one send, answer included
    int stallSeconds = WebRequest::kDefaultStallSeconds;
  };

  explicit AnalyticsRecorder(Settings settings);
  ~AnalyticsRecorder();
  AnalyticsRecorder(const AnalyticsRecorder&) = delete;
  AnalyticsRecorder& operator=(const AnalyticsRecorder&) = delete;

  // One compact JSON object without a line break.
  void Record(const std::string& line, std::chrono::system_clock::time_point when);
  // Starts a send when one is due; `now` is unscaled seconds. The host calls it every frame.
  void Poll(double now);

  const Settings& settings() const { return settings_; }
  size_t Unsent() const { return outbox_.size(); }
  bool Sending() const { return static_cast<bool>(inFlight_); }
  double NextAttemptAt() const { return nextAttempt_; }
  static std::string DayFileName(std::chrono::system_clock::time_point when);

private:
  void LoadOutbox();
  void Send(double now);
  void OnSent(size_t count, bool ok, double now, const std::string& why);

  Settings settings_;
  std::deque<std::string> outbox_;
  WebRequestPtr inFlight_;
  double firstPending_ = -1;   // when the oldest unsent line came (this run)
  double nextAttempt_ = 0;
  double backoff_ = 0;
  bool warnedFull_ = false;
  static constexpr int kTrimEvery = 200;
  std::string lastDay_;
  int sinceTrim_ = 0;
};

}  // namespace lb
