/*
 * Serves HTTP on loopback with one accept thread and one worker thread per connection. AcceptLoop
 * opens or closes the listening socket to match the current faults and hands each accepted socket
 * to Serve, which reads one request, records it, picks its fault and sends a good or spoiled
 * answer. Tests change files, handlers and faults from their own thread, so those maps and the
 * request log are shared under mutex_. The stop_ flag ends the waits and endless sends, and the
 * destructor then joins the threads.
 */
#include "tests/support/fault_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include "tools/contenthost/content_host.h"

namespace lbtest {
namespace {

using lb::tools::SendAll;
// The using-declaration above puts the three-argument SendAll in this same scope. Without it this
// overload would hide that one and the inner call would not compile.
bool SendAll(int fd, const std::string& s) { return SendAll(fd, s.data(), s.size()); }

// A negative length leaves out Content-Length, so only the closing of the connection marks the end
// of the body. Text in extra must be whole lines ending in "\r\n", because it is pasted in just
// before the Connection line.
std::string Head(int status, const char* reason, const std::string& contentType, long long length, const std::string& extra = {}) {
  std::string h = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + contentType + "\r\n";
  if (length >= 0) h += "Content-Length: " + std::to_string(length) + "\r\n";
  return h + extra + "Connection: close\r\n\r\n";
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

std::string Lower(std::string s) {
  // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
  // and char may be signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

const char* FaultServer::Name(Fault f) {
  switch (f) {
    case Fault::None: return "None";
    case Fault::Refuse: return "Refuse";
    case Fault::Hang: return "Hang";
    case Fault::NotFound: return "NotFound";
    case Fault::ServerError: return "ServerError";
    case Fault::Truncate: return "Truncate";
    case Fault::CloseEarly: return "CloseEarly";
    case Fault::Drip: return "Drip";
    case Fault::Corrupt: return "Corrupt";
    case Fault::HtmlPage: return "HtmlPage";
    case Fault::RedirectToFile: return "RedirectToFile";
    case Fault::Oversize: return "Oversize";
    case Fault::Endless: return "Endless";
  }
  return "?";
}

// Listen runs before the thread starts, so a successful bind has already filled port_ when the
// constructor returns and Url can be used at once.
FaultServer::FaultServer(std::filesystem::path root) : root_(std::move(root)) {
  Listen();
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

// The accept thread is joined first, so no worker can be added after the list is taken. The
// workers are joined with mutex_ released, because Serve locks it and would otherwise deadlock
// with this join.
FaultServer::~FaultServer() {
  stop_ = true;
  if (acceptThread_.joinable()) acceptThread_.join();
  StopListening();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  for (auto& w : workers) w.join();
}

// Binds the same port again after a refusal, so addresses handed out stay valid.
void FaultServer::Listen() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On the first call port_ is 0, which makes the kernel choose a free port; getsockname then
  // reads the choice back. Later calls ask for that same number.
  a.sin_port = htons(port_);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 64) != 0) {
    ::close(listenFd_);
    // A failed bind leaves listening_ false, so AcceptLoop sleeps 5 ms and tries again.
    listenFd_ = -1;
    return;
  }
  socklen_t len = sizeof a;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  listening_ = true;
}

// Closing the socket is what makes the kernel refuse new connections. Connections already accepted
// have their own sockets and carry on.
void FaultServer::StopListening() {
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
  listening_ = false;
}

std::string FaultServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
// "a.ogg" and "/a.ogg" give the same address, and an empty path gives the root.
std::string FaultServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + (path.empty() || path[0] != '/' ? "/" : "") + path;
}

void FaultServer::SetFile(const std::string& path, std::string body) {
  std::lock_guard lock(mutex_);
  files_[path] = std::move(body);
}

void FaultServer::SetHandler(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_[path] = std::move(handler);
}

// The lock ends before AwaitListening, which locks the same non-recursive mutex through Refusing.
// Clearing a path makes it follow the server-wide fault again; it does not shield the path from
// that fault.
void FaultServer::SetFault(const std::string& path, Fault fault) {
  {
    std::lock_guard lock(mutex_);
    if (fault == Fault::None) faults_.erase(path);
    else faults_[path] = fault;
  }
  AwaitListening();
}

// Faults set for single paths stay in place and still win over this one, even when it is set to
// None.
void FaultServer::SetFaultEverywhere(Fault fault) {
  {
    std::lock_guard lock(mutex_);
    everywhere_ = fault;
  }
  AwaitListening();
}

bool FaultServer::Refusing() const {
  std::lock_guard lock(mutex_);
  bool refuse = everywhere_ == Fault::Refuse;
  for (auto& [p, f] : faults_) refuse = refuse || f == Fault::Refuse;
  return refuse;
}

// A refusal starts (or ends) before the call returns, so the next connection sees it.
void FaultServer::AwaitListening() {
  // The accept thread does the actual switch; this only polls for it. After 2000 sleeps of at
  // least 1 ms it gives up, so a port that cannot be bound again does not hang the test.
  const bool want = !Refusing();
  for (int i = 0; i < 2000 && listening_ != want; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The caller must hold mutex_. With Hang everywhere and Truncate on one path, that path is
// truncated and the others hang.
FaultServer::Fault FaultServer::FaultFor(const std::string& path) const {
  auto it = faults_.find(path);
  return it != faults_.end() ? it->second : everywhere_;
}

int FaultServer::RequestCount(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

int FaultServer::TotalRequests() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(requests_.size());
}

std::vector<FaultServer::Request> FaultServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// Between construction and the join in the destructor, only this thread opens, closes or polls
// listenFd_.
void FaultServer::AcceptLoop() {
  while (!stop_) {
    const bool refuse = Refusing();
    if (refuse && listening_) StopListening();
    if (!refuse && !listening_) Listen();
    if (!listening_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    pollfd p{listenFd_, POLLIN, 0};
    // The 10 ms limit bounds how long a stop or a changed fault can go unnoticed while no client
    // connects.
    if (::poll(&p, 1, 10) <= 0) continue;
    int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    workers_.emplace_back([this, fd] {
      Serve(fd);
      ::close(fd);
    });
  }
}

// Files set in memory hide files of the same path under root_. A false result becomes a 404 in
// Serve.
bool FaultServer::Body(const std::string& path, std::string& body) const {
  {
    std::lock_guard lock(mutex_);
    if (auto it = files_.find(path); it != files_.end()) {
      body = it->second;
      return true;
    }
  }
  if (root_.empty()) return false;
  const auto file = lb::tools::ResolveRequestPath(root_, path);
  if (file.empty()) return false;
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  body = s.str();
  return true;
}

void FaultServer::Serve(int fd) {
  // A client silent for 5 seconds makes recv fail, so a stalled request cannot keep the destructor
  // waiting for this worker forever.
  timeval tv{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string in;
  char buf[65536];
  size_t headEnd;
  // Searching the whole buffer each time finds the blank line even when it is split between two
  // reads. A client that leaves before it is not recorded.
  while ((headEnd = in.find("\r\n\r\n")) == std::string::npos) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    in.append(buf, static_cast<size_t>(n));
  }
  Request req;
  const std::string head = in.substr(0, headEnd);
  std::istringstream first(head.substr(0, head.find("\r\n")));
  std::string target;
  first >> req.method >> target;
  // For "GET /a.ogg?v=2 HTTP/1.1" the path is "/a.ogg", so faults, handlers and counts ignore the
  // query.
  req.path = target.substr(0, target.find_first_of("?#"));
  size_t pos = head.find("\r\n");
  size_t length = 0;
  // Here pos stands on the "\r\n" before the next header. The last header has none after it, since
  // head stops short of the blank line, so e becomes npos and ends the loop.
  while (pos != std::string::npos && pos + 2 < head.size()) {
    pos += 2;
    size_t e = head.find("\r\n", pos);
    std::string line = head.substr(pos, e == std::string::npos ? std::string::npos : e - pos);
    pos = e;
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = Lower(line.substr(0, colon)), value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    req.headers[name] = value;
    if (name == "content-length") length = std::stoul(value);
  }
  // The first reads may already hold part of the body. A client that stops early leaves a short
  // body, which is still recorded and answered.
  req.body = in.substr(headEnd + 4);
  while (req.body.size() < length) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    req.body.append(buf, static_cast<size_t>(n));
  }
  Fault fault;
  Handler handler;
  {
    // The handler is copied out so that it runs with the mutex free and can call the server's own
    // methods.
    std::lock_guard lock(mutex_);
    requests_.push_back(req);
    ++counts_[req.path];
    fault = FaultFor(req.path);
    if (auto it = handlers_.find(req.path); it != handlers_.end()) handler = it->second;
  }
  // Sleeping in 5 ms slices lets the destructor end even a one-second pause quickly.
  const auto pause = [this](int ms) {
    for (int i = 0; i < ms && !stop_; i += 5) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  // These faults need no body, so they apply to paths with no file, and a handler set for the path
  // does not run.
  switch (fault) {
    case Fault::Refuse:  // a connection accepted before the refusal began
    case Fault::Hang:
      while (!stop_) {
        pause(50);
        // Ends once the client has gone.
        char c;
        // A result of 0 means the client closed its side; an idle connection gives -1 at once and
        // the wait goes on.
        if (::recv(fd, &c, 1, MSG_DONTWAIT) == 0) return;
      }
      return;
    case Fault::NotFound: SendAll(fd, Head(404, "Not Found", "text/plain", 10) + "not found\n"); return;
    case Fault::ServerError: SendAll(fd, Head(500, "Internal Server Error", "text/plain", 6) + "oops!\n"); return;
    case Fault::HtmlPage: {
      const std::string page =
          "<!DOCTYPE html><html><head><title>Sign in</title></head><body><form action=\"/login\" method=\"post\">"
          "<input name=\"user\"><input name=\"password\" type=\"password\"><button>Sign in</button></form></body></html>\n";
      SendAll(fd, Head(200, "OK", "text/html; charset=utf-8", static_cast<long long>(page.size())) + page);
      return;
    }
    case Fault::RedirectToFile: SendAll(fd, Head(302, "Found", "text/plain", 0, "Location: file:///etc/passwd\r\n")); return;
    case Fault::Endless: {
      if (!SendAll(fd, Head(200, "OK", "application/octet-stream", -1))) return;
      const std::string chunk(64 * 1024, 'z');
      while (!stop_ && SendAll(fd, chunk)) {
      }
      return;
    }
    default: break;
  }
  Response r;
  if (handler) {
    r = handler(req);
  } else if (!Body(req.path, r.body)) {
    SendAll(fd, Head(404, "Not Found", "text/plain", 10) + "not found\n");
    return;
  }
  const std::string& body = r.body;
  const long long size = static_cast<long long>(body.size());
  // These faults spoil a real reply, so a path without one has already got a 404. For a 1000-byte
  // body, Truncate announces 1000 and sends 500, CloseEarly announces nothing and sends 500, and
  // Oversize announces 500 and sends 1000 plus 8 MiB.
  switch (fault) {
    case Fault::Truncate:
      SendAll(fd, Head(r.status, Reason(r.status), r.contentType, size) + body.substr(0, body.size() / 2));
      return;
    case Fault::CloseEarly:
      SendAll(fd, Head(r.status, Reason(r.status), r.contentType, -1) + body.substr(0, body.size() / 2));
      return;
    case Fault::Drip:
      if (!SendAll(fd, Head(r.status, Reason(r.status), r.contentType, size))) return;
      for (char c : body) {
        if (stop_ || !SendAll(fd, &c, 1)) return;
        pause(1000);
      }
      return;
    case Fault::Corrupt: {
      // Seeding with the size makes the junk the same on every run for a given body length.
      std::mt19937 rng(static_cast<unsigned>(body.size()));
      std::string junk(body.size(), '\0');
      for (char& c : junk) c = static_cast<char>(rng() & 0xff);
      SendAll(fd, Head(r.status, Reason(r.status), r.contentType, size) + junk);
      return;
    }
    case Fault::Oversize:
      if (!SendAll(fd, Head(r.status, Reason(r.status), r.contentType, size / 2) + body)) return;
      SendAll(fd, std::string(8 * 1024 * 1024, 'x'));
      return;
    default:
      // A HEAD request gets the length the body would have, but no body.
      SendAll(fd, Head(r.status, Reason(r.status), r.contentType, size, r.extraHeaders) +
                      (req.method == "HEAD" ? std::string() : body));
      return;
  }
}

}  // namespace lbtest
