#pragma once
// Runs the game as a separate process, the way a player's machine runs and kills it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/storage/temp_folder.h"

namespace safety {

inline std::string Game() { return std::string(LB_BINARY_DIR) + "/bin/lanebeat"; }
inline std::string Content() { return std::string(LB_BINARY_DIR) + "/content"; }

// The game's arguments for a headless autoplay run of `plays` levels over this build's content.
inline std::vector<std::string> AutoplayArgs(const std::filesystem::path& data, int plays) {
  return {Game(), "--headless", "--autoplay", "--plays", std::to_string(plays), "--json",
          "--data-dir", data.string(), "--content-dir", Content()};
}

// Starts argv with stdout going to `out` (a path, or /dev/null) and stderr to /dev/null.
inline pid_t Start(const std::vector<std::string>& argv, const std::string& out = "/dev/null") {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int n = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ::dup2(o, 1);
  ::dup2(n, 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  ::_exit(127);
}

// Waits for the process; -1 when it has not ended within `timeout` (it is then killed).
inline int Wait(pid_t pid, std::chrono::seconds timeout = std::chrono::seconds(120)) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status;
}

inline int Run(const std::vector<std::string>& argv, const std::string& out = "/dev/null") { return Wait(Start(argv, out)); }

// The suite's one scratch folder, under the name these tests use.
using TempDir = lb::test::TempFolder;

}  // namespace safety
