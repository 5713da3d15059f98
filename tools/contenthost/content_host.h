#pragma once
// A small static file server for the remote song files: plain HTTP GET on loopback. Tests
// start it in-process on an ephemeral port; the run script starts lanebeat-contenthost.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lb::tools {

class ContentHost {
public:
  // What a test can make the host do to one path.
  enum class Fault { None, NotFound, ServerError, Truncate };

  ContentHost() = default;
  ~ContentHost();
  ContentHost(const ContentHost&) = delete;
  ContentHost& operator=(const ContentHost&) = delete;

  // Serves files under root on host:port (port 0 picks a free one). Answers the port, or 0
  // when the socket cannot be opened.
  uint16_t Start(const std::filesystem::path& root, uint16_t port = 0, const std::string& host = "127.0.0.1");
  void Stop();
  uint16_t Port() const { return port_; }
  std::string BaseUrl() const;

  void SetFault(const std::string& path, Fault fault);
  // GET requests seen for a path such as "/bgm/PT001.ogg".
  int RequestCount(const std::string& path) const;
  int TotalRequests() const;

private:
  void AcceptLoop();
  void Serve(int fd);

  std::filesystem::path root_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> running_{false};
  std::thread acceptThread_;
  mutable std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::map<std::string, Fault> faults_;
  std::map<std::string, int> counts_;
};

// Writes all n bytes to a socket; false once the peer has gone.
bool SendAll(int fd, const char* data, size_t n);

// The file under root that a request path names, or empty when it would leave root or is
// not a plain file. Percent escapes are decoded first.
std::filesystem::path ResolveRequestPath(const std::filesystem::path& root, const std::string& target);

}  // namespace lb::tools
