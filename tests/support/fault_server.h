#pragma once
// An HTTP/1.1 server on 127.0.0.1 that misbehaves on request, for tests of anything that
// downloads or uploads: each path can be given one of the faults a real host or network shows.
// Bodies come from files set in memory or from a folder; every request is recorded.
//
//   lbtest::FaultServer server;
//   server.SetFile("/bgm/EN001.ogg", bytes);
//   server.SetFault("/bgm/EN001.ogg", lbtest::FaultServer::Fault::Drip);
//   Download(server.Url("/bgm/EN001.ogg"));  ...  server.RequestCount("/bgm/EN001.ogg")
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace lbtest {

class FaultServer {
public:
  enum class Fault {
    None,
    Refuse,          // the whole server stops listening (connection refused) until cleared
    Hang,            // reads the request, never answers
    NotFound,        // 404
    ServerError,     // 500
    Truncate,        // announces the full length, sends half, closes
    CloseEarly,      // no length announced, sends half, closes
    Drip,            // announces the full length, then one byte a second
    Corrupt,         // 200 with the right length and random bytes
    HtmlPage,        // 200 with a login page as text/html
    RedirectToFile,  // 302 to a file:// address on this machine
    Oversize,        // announces half the length, then sends the body and megabytes more
    Endless,         // no length announced, sends bytes until the client goes
  };
  struct Request {
    std::string method, path, body;
    std::map<std::string, std::string> headers;  // names lower-cased
  };
  struct Response {
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    std::string extraHeaders;  // whole "Name: value\r\n" lines, sent with a plain answer
  };
  using Handler = std::function<Response(const Request&)>;

  // Starts listening on an ephemeral port; `root`, when given, serves its files by path.
  explicit FaultServer(std::filesystem::path root = {});
  ~FaultServer();
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  uint16_t Port() const { return port_; }
  std::string BaseUrl() const;  // "http://127.0.0.1:PORT/"
  std::string Url(const std::string& path) const;

  void SetFile(const std::string& path, std::string body);
  // Answers a path (any method) from code: uploads, or replies that depend on the request.
  void SetHandler(const std::string& path, Handler handler);
  // A fault for one path; Refuse acts on the whole server. Fault::None clears it.
  void SetFault(const std::string& path, Fault fault);
  // The same fault for every path.
  void SetFaultEverywhere(Fault fault);

  int RequestCount(const std::string& path) const;
  int TotalRequests() const;
  std::vector<Request> Requests() const;

  static const char* Name(Fault fault);

private:
  void Listen();
  void StopListening();
  bool Refusing() const;
  void AwaitListening();
  void AcceptLoop();
  void Serve(int fd);
  Fault FaultFor(const std::string& path) const;
  bool Body(const std::string& path, std::string& body) const;

  std::filesystem::path root_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> listening_{false};
  std::thread acceptThread_;
  mutable std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::map<std::string, std::string> files_;
  std::map<std::string, Handler> handlers_;
  std::map<std::string, Fault> faults_;
  Fault everywhere_ = Fault::None;
  std::map<std::string, int> counts_;
  std::vector<Request> requests_;
};

// Test names and failure messages show the fault by name.
inline void PrintTo(FaultServer::Fault f, std::ostream* os) { *os << FaultServer::Name(f); }

}  // namespace lbtest
