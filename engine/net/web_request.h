#pragma once
// HTTP(S) and file:// requests on one libcurl multi handle that the frame loop polls. Every
// completion (callbacks, awaiting tasks) happens on the main thread; transfers never block
// the frame, and decoding a downloaded song runs on a worker thread. Main thread only.
//
//   auto req = lb::WebRequest::Get(url);
//   req->SetTimeout(10);
//   co_await req->SendAsync();
//   if (req->result() == lb::WebRequestResult::Success) Use(req->downloadHandler()->text());
#include "engine/core/task.h"
#include "engine/net/download_handler.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lb {

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };
const char* WebRequestResultName(WebRequestResult r);

class WebRequest;
using WebRequestPtr = std::shared_ptr<WebRequest>;

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
  // Methods: GET, POST, PUT, DELETE, HEAD. The download handler defaults to a buffer.
  static WebRequestPtr Create(std::string url, std::string method);
  static WebRequestPtr Get(std::string url);
  static WebRequestPtr Post(std::string url, std::string body, std::string contentType = "application/x-www-form-urlencoded");
  static WebRequestPtr GetTexture(std::string url, bool readable = true);
  static WebRequestPtr GetAudioClip(std::string url, AudioType type);

  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& url() const { return url_; }
  const std::string& method() const { return method_; }
  // False (nothing set) for names or values that would break the header block.
  bool SetRequestHeader(const std::string& name, const std::string& value);
  void SetUploadData(std::string body, std::string contentType);
  // Whole seconds for the whole transfer; 0 waits as long as it takes.
  int timeout() const { return timeoutMs_ / 1000; }
  void SetTimeout(int seconds) { timeoutMs_ = seconds > 0 ? seconds * 1000 : 0; }
  void SetTimeoutMs(int ms) { timeoutMs_ = ms > 0 ? ms : 0; }
  int redirectLimit() const { return redirectLimit_; }
  void SetRedirectLimit(int n) { redirectLimit_ = n; }
  // A transfer that moves fewer than 32 bytes a second for this many seconds (a stall, or a
  // drip that would never finish) fails as a time-out. 0 turns the check off.
  static constexpr int kDefaultStallSeconds = 15;
  int stallTimeout() const { return stallSeconds_; }
  void SetStallTimeout(int seconds) { stallSeconds_ = seconds > 0 ? seconds : 0; }
  // The most body bytes taken; a longer body, or one announced longer, fails the request
  // (DataProcessingError) instead of growing without bound. 0: no cap.
  uint64_t maxBodyBytes() const { return maxBodyBytes_; }
  void SetMaxBodyBytes(uint64_t bytes) { maxBodyBytes_ = bytes; }

  void SetDownloadHandler(std::shared_ptr<DownloadHandler> handler);
  DownloadHandler* downloadHandler() const { return handler_.get(); }
  template <typename T> T* downloadHandlerAs() const { return dynamic_cast<T*>(handler_.get()); }

  // Starts the transfer (once). `done` runs on the main thread when it has finished.
  void SendWebRequest(std::function<void(WebRequest&)> done = {});
  // Starts if needed; completes on the main thread when the request is done.
  Task<void> SendAsync();
  // Ends a transfer in flight as a connection error ("Request aborted").
  void Abort();

  bool isDone() const { return done_; }
  WebRequestResult result() const { return result_; }
  // 0 when no HTTP answer came (file URLs, connection errors).
  long responseCode() const { return responseCode_; }
  const std::string& error() const { return error_; }
  // Header names are matched without regard to case.
  std::string GetResponseHeader(const std::string& name) const;
  const std::map<std::string, std::string>& GetResponseHeaders() const { return headers_; }
  uint64_t downloadedBytes() const;
  // 0 to 1; stays 0 until the size is known (no Content-Length) and is 1 once done.
  float downloadProgress() const;

private:
  friend struct WebRequestAccess;
  WebRequest(std::string url, std::string method);

  std::string url_, method_;
  std::vector<std::pair<std::string, std::string>> requestHeaders_;
  std::string body_;
  bool hasBody_ = false;
  int timeoutMs_ = 0;
  int redirectLimit_ = 32;
  int stallSeconds_ = kDefaultStallSeconds;
  uint64_t maxBodyBytes_ = 0;
  std::string refusedBody_;  // why the body was refused while it arrived
  std::shared_ptr<DownloadHandler> handler_;
  std::vector<std::function<void(WebRequest&)>> onDone_;

  void* easy_ = nullptr;
  void* headerList_ = nullptr;
  char errorBuffer_[256] = {};
  bool started_ = false;
  bool done_ = false;
  bool decoding_ = false;
  WebRequestResult result_ = WebRequestResult::InProgress;
  long responseCode_ = 0;
  std::string error_;
  std::map<std::string, std::string> headers_;  // lower-cased names
  uint64_t expectedBytes_ = 0;
  uint64_t received_ = 0;
};

// The address with any user name, password and secret-looking query values replaced by
// "***": the form every log line and message shows.
std::string RedactedUrl(const std::string& url);

// The transfer loop. The engine polls it in its Net phase; code without a frame loop
// (tools, tests) can wait on it.
class WebRequests {
public:
  // Moves every transfer on without blocking and finishes those that are done.
  static void Poll();
  // Polls (sleeping on the sockets in between) and runs main-thread work until `request`
  // is done or `seconds` have passed; true when it is done. Not for game code.
  static bool WaitFor(const WebRequestPtr& request, double seconds);
  static int InFlight();
  // Aborts everything still running (engine shutdown).
  static void AbortAll();
};

}  // namespace lb
