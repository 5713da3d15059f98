#pragma once
// A virtual X server (Xvfb) for one test: it picks a free display itself and is stopped at
// the end. display() is empty when it could not be started.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace lb::test {

class VirtualDisplay {
public:
  // Whether Xvfb can be started here at all (scripts/setup.sh installs the xvfb package).
  static bool Installed() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }
  VirtualDisplay() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, 1);
      ::dup2(quiet, 2);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // The server writes its display number and then a newline once it accepts clients; the
    // pipe stays open for the server's life (a server whose newline finds it closed stops).
    out_ = fds[0];
    std::string number;
    pollfd p{out_, POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && ::poll(&p, 1, 20000) == 1 && ::read(out_, &c, 1) == 1 && c != '\n') number += c;
    if (c == '\n' && !number.empty()) display_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    ::close(out_);
  }
  const std::string& display() const { return display_; }

private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string display_;
};

}  // namespace lb::test
