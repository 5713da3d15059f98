/*
 * Serves files from one folder over HTTP/1.1, one request per connection. Start opens the socket
 * and launches a thread that accepts connections and gives each its own worker, which parses the
 * request, resolves the path, applies any fault set for it and closes the connection. The mutex
 * guards the worker list, the faults and the request counts, which callers may use while requests
 * are running. Stop must finish before the root or the socket changes, because the threads read
 * those without the lock.
 */
#include "tools/contenthost/content_host.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace lb::tools {
namespace {

namespace fs = std::filesystem;

std::string ContentType(const fs::path& p) {
  const std::string ext = p.extension().string();
  if (ext == ".ogg") return "audio/ogg";
  if (ext == ".mp3") return "audio/mpeg";
  if (ext == ".wav") return "audio/wav";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".json") return "application/json";
  return "application/octet-stream";
}

// The body repeats the status line's text, and Connection: close tells the client not to reuse the
// connection.
void SendStatus(int fd, int code, const char* reason) {
  std::string body = std::to_string(code) + " " + reason + "\n";
  std::string head = "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                     std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  SendAll(fd, head.data(), head.size());
  SendAll(fd, body.data(), body.size());
}

// Decodes a single time, so "%2541" becomes "%41" and not "A". A percent sign without two hex
// digits after it clears ok and gives an empty string, which alone could be mistaken for an empty
// input.
std::string PercentDecode(const std::string& s, bool& ok) {
  std::string out;
  ok = true;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      if (i + 2 >= s.size() || !isxdigit(static_cast<unsigned char>(s[i + 1])) || !isxdigit(static_cast<unsigned char>(s[i + 2]))) {
        ok = false;
        return {};
      }
      out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace

// A send may accept only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
// peer into an error return; otherwise SIGPIPE would end the process.
bool SendAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

fs::path ResolveRequestPath(const fs::path& root, const std::string& target) {
  std::string path = target.substr(0, target.find_first_of("?#"));
  bool ok = false;
  // Decoding comes before the checks, so an escaped "%2e%2e" is judged as "..". Normalising then
  // folds inner steps: "/a/../b" becomes "b", while "/../b" keeps its ".." and is refused.
  path = PercentDecode(path, ok);
  if (!ok || path.empty() || path[0] != '/' || path.find('\0') != std::string::npos || path.find('\\') != std::string::npos)
    return {};
  fs::path rel = fs::path(path.substr(1)).lexically_normal();
  // "/" leaves an empty path and "//x" an absolute one; the latter would replace the base when
  // joined to it.
  if (rel.empty() || rel.is_absolute()) return {};
  for (const auto& part : rel)
    if (part == "..") return {};
  std::error_code ec;
  fs::path base = fs::weakly_canonical(root, ec);
  fs::path full = fs::weakly_canonical(base / rel, ec);
  if (ec) return {};
  // Symbolic links must not lead out of the served folder either.
  auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  // The comparison goes by path component, so a folder "/srv/remote2" does not pass as being
  // inside "/srv/remote".
  if (b != base.end()) return {};
  if (!fs::is_regular_file(full, ec)) return {};
  return full;
}

ContentHost::~ContentHost() { Stop(); }

uint16_t ContentHost::Start(const fs::path& root, uint16_t port, const std::string& host) {
  // Ends an earlier run first, so root_ and listenFd_ are not replaced under threads that use
  // them. After a failed start running_ stays false and Stop has nothing to do.
  Stop();
  root_ = root;
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listenFd_ < 0) return 0;
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 ||
      ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(listenFd_, 64) != 0) {
    ::close(listenFd_);
    listenFd_ = -1;
    return 0;
  }
  // With port 0 the system picks the port, so the real number has to be read back from the socket.
  socklen_t len = sizeof(addr);
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Set before the thread starts; otherwise AcceptLoop could see false and return at once.
  running_ = true;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return port_;
}

void ContentHost::Stop() {
  // The exchange lets just one caller do the shutdown, and repeated calls return here. The accept
  // thread is joined before the socket is closed, so it does not poll a closed descriptor, and no
  // worker can be added after the swap below.
  if (!running_.exchange(false)) return;
  if (acceptThread_.joinable()) acceptThread_.join();
  ::close(listenFd_);
  listenFd_ = -1;
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    workers.swap(workers_);
  }
  // Joined without holding the mutex: a worker takes it in Serve, and waiting for that worker with
  // the lock held would deadlock.
  for (auto& w : workers) w.join();
}

std::string ContentHost::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

void ContentHost::SetFault(const std::string& path, Fault fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The key is compared with the request path as sent, without its query but with escapes still in
  // place, and the fault stays until another value is set for that path.
  faults_[path] = fault;
}

int ContentHost::RequestCount(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

int ContentHost::TotalRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const auto& [p, c] : counts_) n += c;
  return n;
}

void ContentHost::AcceptLoop() {
  while (running_) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 50 ms timeout brings the loop back to test running_; a plain accept could block until
    // the next client and hold up Stop.
    if (::poll(&p, 1, 50) <= 0) continue;
    int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    workers_.emplace_back([this, fd] { Serve(fd); });
  }
}

void ContentHost::Serve(int fd) {
  // A receive that waits five seconds without data fails, so a silent client cannot keep its
  // worker, and with it Stop, waiting forever.
  timeval tv{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
  std::string request;
  char buf[4096];
  // Reads up to the blank line that ends the headers, or until 16384 bytes have been collected.
  // Only the request line is used; if nothing arrived, the method is empty and the answer is 405.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
    ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
    if (n <= 0) break;
    request.append(buf, static_cast<size_t>(n));
  }
  std::istringstream line(request.substr(0, request.find("\r\n")));
  std::string method, target, version;
  line >> method >> target >> version;
  if (method != "GET" && method != "HEAD") {
    SendStatus(fd, 405, "Method Not Allowed");
    ::close(fd);
    return;
  }
  const std::string path = target.substr(0, target.find_first_of("?#"));
  Fault fault = Fault::None;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted before the file is looked up, so requests answered with 404 or 500 count too, while
    // HEAD requests do not.
    if (method == "GET") ++counts_[path];
    auto it = faults_.find(path);
    if (it != faults_.end()) fault = it->second;
  }
  const fs::path file = ResolveRequestPath(root_, target);
  // A NotFound fault hides a file that exists, and a ServerError fault gives 500 even for one that
  // does not. With Truncate a missing file is still a 404.
  if (fault == Fault::NotFound || (file.empty() && fault != Fault::ServerError)) {
    SendStatus(fd, 404, "Not Found");
  } else if (fault == Fault::ServerError) {
    SendStatus(fd, 500, "Internal Server Error");
  } else {
    std::ifstream in(file, std::ios::binary);
    std::stringstream body;
    body << in.rdbuf();
    const std::string bytes = body.str();
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + ContentType(file) + "\r\nContent-Length: " +
                       std::to_string(bytes.size()) + "\r\nConnection: close\r\n\r\n";
    SendAll(fd, head.data(), head.size());
    // A cut-off transfer: the promised length never arrives.
    size_t n = fault == Fault::Truncate ? bytes.size() / 2 : bytes.size();
    // HEAD gets the same headers, including the full length, without the body. Under Truncate a
    // 1001-byte file is announced as 1001 bytes and cut after 500.
    if (method == "GET") SendAll(fd, bytes.data(), n);
  }
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

}  // namespace lb::tools
