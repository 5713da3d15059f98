/*
 * Runs web and file transfers on one shared curl multi handle. SendWebRequest queues the callback,
 * then Start sets up a curl handle and puts the request in the active list, whose shared pointer
 * keeps it alive while curl holds a raw pointer to it. Poll drives the transfers, during which
 * OnHeader and OnBody fill the request, and hands ended ones to Finish. Finish sets the result and
 * lets the handler complete, on the worker thread if it asks for that. FinishProcessing then marks
 * the request done and runs its callbacks; aborts and failed starts get there through Fail.
 */
#include "engine/net/web_request.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace lb {

// Lets the transfer loop reach the request's and handler's insides without making them public.
struct WebRequestAccess {
  static void Start(WebRequest& r);
  static void Finish(WebRequest& r, CURLcode code);
  static void FinishProcessing(WebRequest& r, bool ok, const std::string& error);
  static void Fail(WebRequest& r, WebRequestResult result, std::string error);
  static void* Easy(const WebRequest& r) { return r.easy_; }
  static size_t OnBody(char* p, size_t size, size_t n, void* user);
  static size_t OnHeader(char* p, size_t size, size_t n, void* user);
};

namespace {

// One worker for decoding downloads; results go back to the main thread.
class Worker {
public:
  // Jobs still queued at this point are dropped, because Run tests stop_ before it takes the next
  // one. A job already running is waited for by the join.
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void Push(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      // The thread starts with the first job, so a program that decodes nothing off the main
      // thread never has one. Starting it under the lock is fine: Run waits until Push lets go of
      // the mutex.
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    cv_.notify_one();
  }

private:
  void Run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // Runs with the mutex released, so Push does not wait for a long decode. With a single
      // thread, jobs run one at a time in the order they were pushed.
      job();
    }
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::thread thread_;
  bool stop_ = false;
};

// Built on the first call of S(). Start calls S() before curl_easy_init, so the global curl setup
// comes before the first transfer handle.
struct NetState {
  NetState() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi = curl_multi_init();
  }
  CURLM* multi = nullptr;
  // Holds the requests that are on the multi handle. One that is decoding has already left the
  // list, so neither InFlight nor AbortAll sees it.
  std::vector<WebRequestPtr> active;
  Worker worker;
};

NetState& S() {
  static NetState s;
  return s;
}

std::string Lower(std::string s) {
  // The lambda takes unsigned char because tolower is undefined for negative values, which a plain
  // char can hold for non-ASCII bytes.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

// Looks only for carriage return, line feed and zero. The first two would end a header line early,
// and a zero would cut the C string handed to curl; tabs and other control characters pass.
bool HasControlChars(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c == '\r' || c == '\n' || c == 0; });
}

void AppendEscaped(std::string& out, unsigned char c) {
  static const char* hex = "0123456789ABCDEF";
  out += '%';
  out += hex[c >> 4];
  out += hex[c & 15];
}

// A bare absolute path is a file on this machine (desktop callers pass one where phones
// need "file://"). Data folders may hold spaces or non-ASCII names, which curl refuses raw
// in a file URL: those are escaped, everything else goes to curl as written.
std::string CurlUrl(const std::string& url) {
  const bool bare = !url.empty() && url[0] == '/';
  const bool file = url.rfind("file://", 0) == 0;
  if (!bare && !file) return url;
  std::string out = "file://";
  for (unsigned char c : bare ? url : url.substr(7)) {
    const bool plain = bare ? (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
                            : (c > 0x20 && c < 0x7f && !std::strchr("\"<>\\^`{|}", c));
    if (plain) out += static_cast<char>(c);
    else AppendEscaped(out, c);
  }
  return out;
}

void EnsureHooks() {
  // Without an engine nothing polls by itself, and the caller has to use WaitFor or Poll. Start
  // calls this for each transfer, so an engine created later gets its hooks with the next request.
  if (!Engine::HasCurrent()) return;
  Engine::Current().EnsureHook("net", FramePhase::Net, [] { WebRequests::Poll(); });
  Engine::Current().EnsureHook("net.shutdown", FramePhase::Shutdown, [] { WebRequests::AbortAll(); });
}

}  // namespace

const char* WebRequestResultName(WebRequestResult r) {
  switch (r) {
    case WebRequestResult::InProgress: return "InProgress";
    case WebRequestResult::Success: return "Success";
    case WebRequestResult::ConnectionError: return "ConnectionError";
    case WebRequestResult::ProtocolError: return "ProtocolError";
    case WebRequestResult::DataProcessingError: return "DataProcessingError";
  }
  return "?";
}

WebRequest::WebRequest(std::string url, std::string method) : url_(std::move(url)), method_(std::move(method)) {
  handler_ = std::make_shared<DownloadHandlerBuffer>();
}

// The curl handle goes before the header list because curl keeps a pointer to the list instead of
// copying it. After a normal finish easy_ is already null; after an abort it is freed here.
WebRequest::~WebRequest() {
  if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
  if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(headerList_));
}

WebRequestPtr WebRequest::Create(std::string url, std::string method) {
  return WebRequestPtr(new WebRequest(std::move(url), std::move(method)));
}

WebRequestPtr WebRequest::Get(std::string url) { return Create(std::move(url), "GET"); }

WebRequestPtr WebRequest::Post(std::string url, std::string body, std::string contentType) {
  auto r = Create(std::move(url), "POST");
  r->SetUploadData(std::move(body), std::move(contentType));
  return r;
}

WebRequestPtr WebRequest::GetTexture(std::string url, bool readable) {
  auto r = Get(url);
  r->SetDownloadHandler(std::make_shared<DownloadHandlerTexture>(readable));
  return r;
}

WebRequestPtr WebRequest::GetAudioClip(std::string url, AudioType type) {
  auto r = Get(url);
  r->SetDownloadHandler(std::make_shared<DownloadHandlerAudioClip>(r->url(), type));
  return r;
}

bool WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
  if (name.empty() || HasControlChars(name) || HasControlChars(value) || name.find(':') != std::string::npos) {
    Log::Error("Web request to {0}: header \"{1}\" refused (empty, or a line break or colon in it)", RedactedUrl(url_), name);
    return false;
  }
  // Setting a name again, in any mix of upper and lower case, replaces the value and keeps the
  // first spelling, so a header is not sent twice.
  for (auto& [n, v] : requestHeaders_) {
    if (Lower(n) == Lower(name)) {
      v = value;
      return true;
    }
  }
  requestHeaders_.emplace_back(name, value);
  return true;
}

void WebRequest::SetUploadData(std::string body, std::string contentType) {
  body_ = std::move(body);
  hasBody_ = true;
  if (!contentType.empty()) SetRequestHeader("Content-Type", contentType);
}

void WebRequest::SetDownloadHandler(std::shared_ptr<DownloadHandler> handler) {
  // Ignored once started, since body bytes may already have gone to the current handler. A null
  // handler is replaced by a buffer, so handler_ is never null and the other methods use it
  // unchecked.
  if (started_) return;
  handler_ = handler ? std::move(handler) : std::make_shared<DownloadHandlerBuffer>();
}

uint64_t WebRequest::downloadedBytes() const { return handler_->data().size(); }

float WebRequest::downloadProgress() const {
  if (done_) return 1.0f;
  if (expectedBytes_ == 0) return 0.0f;
  // 250 of 1000 expected bytes give 0.25. The cap at 1 matters for compressed answers: the
  // expected size is the length on the wire, while the handler receives the decoded, longer body.
  return std::min(1.0f, static_cast<float>(static_cast<double>(downloadedBytes()) / static_cast<double>(expectedBytes_)));
}

std::string WebRequest::GetResponseHeader(const std::string& name) const {
  auto it = headers_.find(Lower(name));
  return it == headers_.end() ? std::string() : it->second;
}

// May be called repeatedly: on a finished request the callback runs at once, on a running one it
// joins the queue, and only the first call starts a transfer. The callback is queued before Start
// because Start can fail, and so finish the request, before it returns.
void WebRequest::SendWebRequest(std::function<void(WebRequest&)> done) {
  if (done) {
    if (done_) {
      done(*this);
      return;
    }
    onDone_.push_back(std::move(done));
  }
  if (started_) return;
  started_ = true;
  WebRequestAccess::Start(*this);
}

Task<void> WebRequest::SendAsync() {
  TaskCompletionSource<void> tcs;
  // The task completes in the same way for failures and aborts, so the awaiting code must look at
  // result() to tell them apart.
  SendWebRequest([tcs](WebRequest&) { tcs.SetResult(); });
  return tcs.GetTask();
}

void WebRequest::Abort() {
  // While decoding, the worker is using the handler, so the request can no longer be stopped and
  // ends with the outcome of the decode.
  if (done_ || decoding_) return;
  auto& s = S();
  // Keeps the request alive through this method, since the active list may hold the last other
  // reference and the erase below drops it.
  auto self = shared_from_this();
  auto it = std::find(s.active.begin(), s.active.end(), self);
  if (it != s.active.end()) {
    curl_multi_remove_handle(s.multi, static_cast<CURL*>(easy_));
    s.active.erase(it);
  }
  // Also marks a request that was never sent, so that a later SendWebRequest does not start it
  // after the abort.
  started_ = true;
  WebRequestAccess::Fail(*this, WebRequestResult::ConnectionError, "Request aborted");
}

// Curl calls this from within Poll for each piece of the body. The limits are tested before the
// piece is passed on: with a cap of 100 and 80 bytes received, a piece of 30 makes 110, so all 30
// are refused and the handler keeps 80. A body of exactly 100 passes.
size_t WebRequestAccess::OnBody(char* p, size_t size, size_t n, void* user) {
  auto* r = static_cast<WebRequest*>(user);
  const uint64_t total = r->received_ + size * n;
  // Returning less than was given makes curl end the transfer with a write error.
  if (r->maxBodyBytes_ > 0 && total > r->maxBodyBytes_) {
    r->refusedBody_ = "the body is larger than the cap of " + std::to_string(r->maxBodyBytes_) + " bytes";
    return 0;
  }
  // A decoded (compressed) body is longer than the length on the wire; a plain one may not be.
  if (r->expectedBytes_ > 0 && total > r->expectedBytes_ && !r->headers_.count("content-encoding")) {
    r->refusedBody_ = "the body is longer than its announced " + std::to_string(r->expectedBytes_) + " bytes";
    return 0;
  }
  r->received_ = total;
  r->handler_->ReceiveData(reinterpret_cast<const uint8_t*>(p), size * n);
  return size * n;
}

// Curl hands over one header line per call, the closing blank line included, which has no colon
// and is skipped. Any return other than the full length ends the transfer.
size_t WebRequestAccess::OnHeader(char* p, size_t size, size_t n, void* user) {
  auto* r = static_cast<WebRequest*>(user);
  std::string line(p, size * n);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new response (after a redirect or a 100 Continue): only the last one's headers count.
    r->headers_.clear();
    r->headers_["status"] = Trim(line);
    r->expectedBytes_ = 0;
    return size * n;
  }
  auto colon = line.find(':');
  if (colon == std::string::npos) return size * n;
  std::string name = Lower(Trim(line.substr(0, colon)));
  std::string value = Trim(line.substr(colon + 1));
  auto& slot = r->headers_[name];
  // Repeated headers are joined: two "Vary" lines with "a" and "b" are stored under "vary" as "a,
  // b".
  slot = slot.empty() ? value : slot + ", " + value;
  if (name == "content-length") {
    // A length that is not a number parses as 0, which the rest of the code takes as unknown:
    // progress stays at 0 and OnBody skips the length test.
    r->expectedBytes_ = std::strtoull(value.c_str(), nullptr, 10);
    // The body of a redirect is not the one asked for, so its announced length may exceed the cap.
    // The status line was stored when this response began, for example "HTTP/1.1 302 Found", which
    // contains " 3".
    const bool redirect = r->headers_["status"].find(" 3") != std::string::npos;
    if (r->maxBodyBytes_ > 0 && r->expectedBytes_ > r->maxBodyBytes_ && !redirect) {
      r->refusedBody_ = "the announced body of " + value + " bytes is larger than the cap of " + std::to_string(r->maxBodyBytes_) + " bytes";
      return 0;
    }
  }
  return size * n;
}

void WebRequestAccess::Start(WebRequest& r) {
  auto& s = S();
  CURL* easy = curl_easy_init();
  if (!easy) {
    Fail(r, WebRequestResult::ConnectionError, "Could not start the transfer");
    return;
  }
  r.easy_ = easy;
  const std::string url = CurlUrl(r.url_);
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
  // A server may send us elsewhere on the web, never onto this machine's files.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, r.redirectLimit_ > 0 ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(r.redirectLimit_));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "lanebeat");
  // Curl writes into this buffer for as long as the handle lives and needs CURL_ERROR_SIZE (256)
  // bytes, so errorBuffer_ must not be made smaller.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r.errorBuffer_);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequestAccess::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequestAccess::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &r);
  if (r.timeoutMs_ > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeoutMs_));
  // Curl reports a stall with the same code as an overall time-out, so Finish words both as
  // "Request timeout".
  if (r.stallSeconds_ > 0) {
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 32L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(r.stallSeconds_));
  }
  if (r.method_ == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (r.method_ != "GET") {
    // POSTFIELDS below turns the request into a POST; the custom name puts PUT or DELETE on the
    // request line instead. A DELETE without a body needs only the name.
    if (r.method_ != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method_.c_str());
    if (r.hasBody_ || r.method_ == "POST") {
      // The explicit size lets a body contain zero bytes and lets an empty POST send a length of
      // 0. Curl does not copy the data, so body_ must stay unchanged until the transfer ends.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body_.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body_.data());
    }
  }
  curl_slist* list = nullptr;
  for (auto& [n, v] : r.requestHeaders_) list = curl_slist_append(list, (n + ": " + v).c_str());
  // curl would otherwise wait a second for a 100-continue on larger bodies.
  if (r.hasBody_) list = curl_slist_append(list, "Expect:");
  r.headerList_ = list;
  if (list) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

  // From here the list shares ownership, so a caller may drop its pointer straight after sending.
  // Curl was given &r above, which stays valid only while the request lives.
  s.active.push_back(r.shared_from_this());
  curl_multi_add_handle(s.multi, easy);
  EnsureHooks();
}

void WebRequestAccess::Fail(WebRequest& r, WebRequestResult result, std::string error) {
  r.result_ = result;
  r.error_ = std::move(error);
  // Passes ok as true although the request failed: false would make FinishProcessing replace the
  // result and error just set with a processing error.
  FinishProcessing(r, true, {});
}

// Expects a handle that Poll has already taken off the multi handle, since it is destroyed here.
// Everything read from it, including the effective address that it owns, must be used before the
// cleanup.
void WebRequestAccess::Finish(WebRequest& r, CURLcode code) {
  CURL* easy = static_cast<CURL*>(r.easy_);
  long http = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &http);
  char* effective = nullptr;
  curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
  const bool isHttp = effective && (std::string(effective).rfind("http", 0) == 0);
  r.responseCode_ = isHttp ? http : 0;
  // Tested before the curl code, because a body refused by OnBody or OnHeader reaches here as a
  // mere write error, and the stored reason says more.
  if (!r.refusedBody_.empty()) {
    r.result_ = WebRequestResult::DataProcessingError;
    r.error_ = r.refusedBody_;
    r.handler_->error_ = r.refusedBody_;
  } else if (code != CURLE_OK) {
    std::string detail = r.errorBuffer_[0] ? std::string(r.errorBuffer_) : std::string(curl_easy_strerror(code));
    r.result_ = WebRequestResult::ConnectionError;
    r.error_ = code == CURLE_OPERATION_TIMEDOUT ? "Request timeout (" + detail + ")" : detail;
  } else if (isHttp && http >= 400) {
    r.result_ = WebRequestResult::ProtocolError;
    auto status = r.headers_.find("status");
    r.error_ = status != r.headers_.end() ? status->second : "HTTP/1.1 " + std::to_string(http);
  } else {
    r.result_ = WebRequestResult::Success;
  }
  // "status" is the entry OnHeader made for the status line; it is removed so that it does not
  // show up among the response headers.
  r.headers_.erase("status");
  curl_easy_cleanup(easy);
  r.easy_ = nullptr;

  if (r.result_ != WebRequestResult::Success) {
    FinishProcessing(r, true, {});
    return;
  }
  if (r.handler_->CompletesOffMainThread()) {
    r.decoding_ = true;
    auto self = r.shared_from_this();
    // The captured pointer keeps the request alive while it is in no list. Only Complete runs on
    // the worker; its outcome is posted back, so done_ and the callbacks stay on the main thread.
    S().worker.Push([self] {
      std::string error;
      const bool ok = self->handler_->Complete(error);
      MainThread::Post([self, ok, error] { FinishProcessing(*self, ok, error); });
    });
    return;
  }
  std::string error;
  const bool ok = r.handler_->Complete(error);
  FinishProcessing(r, ok, error);
}

void WebRequestAccess::FinishProcessing(WebRequest& r, bool ok, const std::string& error) {
  r.decoding_ = false;
  if (!ok) {
    r.result_ = WebRequestResult::DataProcessingError;
    r.error_ = error;
    r.handler_->error_ = error;
  }
  r.handler_->done_ = true;
  r.done_ = true;
  auto self = r.shared_from_this();  // a callback may drop the caller's last reference
  // The list is moved out and done_ set first, so a callback that calls SendWebRequest with
  // another callback has it run at once instead of growing the vector being looped over.
  auto callbacks = std::move(r.onDone_);
  for (auto& fn : callbacks) fn(r);
}

void WebRequests::Poll() {
  auto& s = S();
  if (s.active.empty()) return;
  int running = 0;
  curl_multi_perform(s.multi, &running);
  std::vector<std::pair<WebRequestPtr, CURLcode>> finished;
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(s.multi, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    auto it = std::find_if(s.active.begin(), s.active.end(), [&](const WebRequestPtr& r) { return WebRequestAccess::Easy(*r) == m->easy_handle; });
    if (it == s.active.end()) continue;
    // The result is copied before the handle is removed, because the message is no longer valid
    // after curl_multi_remove_handle. The pointer kept in finished holds the request once it
    // leaves the active list.
    finished.emplace_back(*it, m->data.result);
    curl_multi_remove_handle(s.multi, m->easy_handle);
    s.active.erase(it);
  }
  // Callbacks run after the loop: they may start new requests on the same multi handle.
  for (auto& [r, code] : finished) WebRequestAccess::Finish(*r, code);
}

// Does not start the request: one that was never sent just runs into the deadline. The time is
// tested once per round, so the call can overrun by a round, including any callbacks run in it.
bool WebRequests::WaitFor(const WebRequestPtr& request, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!request->isDone()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    auto& s = S();
    // Wakes on socket activity or after 10 ms. With no transfer active, for example while the
    // worker decodes, it sleeps for 1 ms instead.
    if (!s.active.empty()) curl_multi_poll(s.multi, nullptr, 0, 10, nullptr);
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Poll();
    // Needed for handlers that complete on the worker, since their result arrives as a posted
    // main-thread job and isDone() would otherwise stay false.
    MainThread::RunPending();
  }
  return true;
}

std::string RedactedUrl(const std::string& url) {
  std::string out = url;
  const auto scheme = out.find("://");
  if (scheme != std::string::npos) {
    const size_t start = scheme + 3;
    const size_t end = out.find_first_of("/?#", start);
    // The backward search begins at the end of the host part, so an '@' in the path or query is
    // not taken for the end of a user name.
    const size_t at = out.rfind('@', end == std::string::npos ? out.size() : end);
    if (at != std::string::npos && at >= start) out.replace(start, at - start, "***");
  }
  const auto query = out.find('?');
  if (query == std::string::npos) return out;
  static const char* secret[] = {"token", "key", "sig", "secret", "pass", "auth", "credential"};
  std::string rebuilt = out.substr(0, query + 1);
  const size_t stop = out.find('#', query);
  const std::string q = out.substr(query + 1, stop == std::string::npos ? std::string::npos : stop - query - 1);
  size_t pos = 0;
  // Using <= lets the last pair, even an empty one after a trailing '&', take its turn; pos then
  // becomes q.size() + 1 and the loop ends.
  while (pos <= q.size()) {
    size_t amp = q.find('&', pos);
    if (amp == std::string::npos) amp = q.size();
    std::string pair = q.substr(pos, amp - pos);
    const auto eq = pair.find('=');
    const std::string name = Lower(pair.substr(0, eq));
    for (const char* word : secret)
      if (eq != std::string::npos && name.find(word) != std::string::npos) {
        pair = pair.substr(0, eq + 1) + "***";
        break;
      }
    rebuilt += pair;
    if (amp < q.size()) rebuilt += '&';
    pos = amp + 1;
  }
  if (stop != std::string::npos) rebuilt += out.substr(stop);
  return rebuilt;
}

int WebRequests::InFlight() { return static_cast<int>(S().active.size()); }

void WebRequests::AbortAll() {
  // Works on a copy because each Abort erases its request from the live list, and a callback it
  // runs may add a new one.
  auto active = S().active;
  for (auto& r : active) r->Abort();
}

}  // namespace lb
