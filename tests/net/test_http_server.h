#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (ephemeral port) for the web request tests: each
// path is a behaviour a real server or network can show.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lbtest {

class TestHttpServer {
public:
  struct Request {
    std::string method, path, body;
    std::map<std::string, std::string> headers;  // names as sent
  };

  TestHttpServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 64);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Accept(); });
  }
  ~TestHttpServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
    for (auto& t : workers_) t.join();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void SetFile(const std::string& path, std::string body) {
    std::lock_guard lock(mutex_);
    files_[path] = std::move(body);
  }
  std::vector<Request> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  // A port on which nothing listens.
  static int ClosedPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
  }

private:
  void Accept() {
    while (!stop_) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::lock_guard lock(mutex_);
      workers_.emplace_back([this, c] { Serve(c); ::close(c); });
    }
  }

  bool Send(int c, const std::string& s) {
    size_t off = 0;
    while (off < s.size()) {
      ssize_t n = ::send(c, s.data() + off, s.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return false;
      off += static_cast<size_t>(n);
    }
    return true;
  }

  static std::string Head(int code, const char* reason, size_t length, const std::string& extra = "") {
    return "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\nContent-Length: " + std::to_string(length) +
           "\r\nConnection: close\r\n" + extra + "\r\n";
  }

  void Sleep(int ms) {
    for (int i = 0; i < ms && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void Serve(int c) {
    std::string in;
    char buf[65536];
    size_t headEnd;
    while ((headEnd = in.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) return;
      in.append(buf, static_cast<size_t>(n));
    }
    Request req;
    std::string head = in.substr(0, headEnd);
    size_t lineEnd = head.find("\r\n");
    std::string first = head.substr(0, lineEnd);
    req.method = first.substr(0, first.find(' '));
    req.path = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    size_t length = 0;
    while (pos < head.size()) {
      size_t e = head.find("\r\n", pos);
      if (e == std::string::npos) e = head.size();
      std::string line = head.substr(pos, e - pos);
      auto colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = line.substr(0, colon), value = line.substr(colon + 1);
        while (!value.empty() && value[0] == ' ') value.erase(0, 1);
        req.headers[name] = value;
        std::string lower;
        for (char ch : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (lower == "content-length") length = std::stoul(value);
      }
      pos = e + 2;
    }
    req.body = in.substr(headEnd + 4);
    while (req.body.size() < length) {
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      req.body.append(buf, static_cast<size_t>(n));
    }
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(req);
    }
    const std::string p = req.path.substr(0, req.path.find('?'));
    if (p == "/ok") {
      Send(c, Head(200, "OK", 5, "X-Test: yes\r\nContent-Type: text/plain\r\n") + "hello");
    } else if (p == "/missing") {
      Send(c, Head(404, "Not Found", 8) + "not here");
    } else if (p == "/error") {
      Send(c, Head(500, "Internal Server Error", 4) + "oops");
    } else if (p == "/echo") {
      std::string h = req.headers.count("X-Custom") ? req.headers["X-Custom"] : "";
      std::string ct = req.headers.count("Content-Type") ? req.headers["Content-Type"] : "";
      std::string body = req.method + "|" + ct + "|" + h + "|" + req.body;
      Send(c, Head(200, "OK", body.size()) + body);
    } else if (p == "/hang") {
      Sleep(5000);
    } else if (p == "/cut") {
      Send(c, Head(200, "OK", 1000) + std::string(500, 'x'));
    } else if (p == "/slow") {
      if (!Send(c, Head(200, "OK", 10 * 1000))) return;
      for (int i = 0; i < 10; ++i) {
        Sleep(40);
        if (!Send(c, std::string(1000, static_cast<char>('a' + i)))) return;
      }
    } else if (p == "/large") {
      std::string body(20 * 1024 * 1024, 0);
      for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
      Send(c, Head(200, "OK", body.size()) + body);
    } else if (p == "/redirect") {
      Send(c, Head(302, "Found", 0, "Location: /ok\r\n"));
    } else if (p == "/redirect-file") {
      Send(c, Head(302, "Found", 0, "Location: file:///etc/hostname\r\n"));
    } else {
      std::string body;
      bool found = false;
      {
        std::lock_guard lock(mutex_);
        if (auto it = files_.find(p); it != files_.end()) {
          body = it->second;
          found = true;
        }
      }
      if (found) Send(c, Head(200, "OK", body.size()) + body);
      else Send(c, Head(404, "Not Found", 0));
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::vector<Request> requests_;
  std::map<std::string, std::string> files_;
};

}  // namespace lbtest
