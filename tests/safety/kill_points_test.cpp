// A results screen's writes land together or not at all: the game is killed at every
// write-type system call of two levels (strace's fault injection), started again, and the
// data folder checked each time.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "game/player/data_check.h"
#include "tests/safety/process.h"

namespace {

// Every call that changes what is on disk.
const char* const kWriteCalls[] = {"write", "pwrite64", "writev", "pwritev", "rename", "renameat", "renameat2",
                                   "fsync", "fdatasync", "unlink", "unlinkat", "ftruncate", "link", "linkat"};

std::string CallSet() {
  std::string set;
  for (const char* c : kWriteCalls) set += (set.empty() ? "" : ",") + std::string(c);
  return set;
}

// A sanitized game cannot check for leaks while it is traced; the runs after the kills do.
constexpr const char* kNoLeakCheck = "ASAN_OPTIONS=detect_leaks=0";

struct KillPoint {
  std::string call;
  int nth;  // strace counts per call and per thread
};

// The calls of one whole run, counted per call and thread: the kill points of that run.
std::vector<KillPoint> KillPoints(const std::filesystem::path& data, const std::filesystem::path& trace) {
  std::vector<std::string> argv = {LB_STRACE, "-f", "-qq", "-o", trace.string(), "-E", kNoLeakCheck, "-e", "trace=" + CallSet(), "--"};
  for (const std::string& a : safety::AutoplayArgs(data, 2)) argv.push_back(a);
  const int status = safety::Run(argv);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reference run failed: " << status;
  std::map<std::string, std::map<std::string, int>> perThread;  // call -> thread -> count
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string tid, rest;
    words >> tid >> rest;
    const size_t paren = rest.find('(');
    if (paren == std::string::npos || rest.starts_with("<...")) continue;
    ++perThread[rest.substr(0, paren)][tid];
  }
  std::vector<KillPoint> points;
  for (const auto& [call, threads] : perThread) {
    int most = 0;
    for (const auto& [tid, n] : threads) most = std::max(most, n);
    for (int k = 1; k <= most; ++k) points.push_back({call, k});
  }
  return points;
}

TEST(KillPoints, EveryRestartAfterAKillAtAWriteCallFindsTheDataWhole) {
  if (std::string(LB_STRACE).empty() || !std::filesystem::exists(LB_STRACE)) GTEST_SKIP() << "strace is not installed";
  safety::TempDir work("killpoints");
  const std::vector<KillPoint> points = KillPoints(work.path() / "reference", work.path() / "trace.txt");
  ASSERT_GT(points.size(), 40u) << "the reference run made too few writes to be two levels";
  // The reference run itself ends whole.
  DataCheck::Report reference = DataCheck::Inspect(work.path() / "reference");
  ASSERT_TRUE(reference.problems.empty()) << ::testing::PrintToString(reference.problems);
  ASSERT_EQ(reference.values["played"], 2);

  // The suite kills at every fourth point, spread over both levels; LB_KILL_POINTS=all kills
  // at every one (about 180, a few minutes).
  const char* which = std::getenv("LB_KILL_POINTS");
  const size_t stride = which && std::string(which) == "all" ? 1 : 4;
  std::vector<KillPoint> chosen;
  for (size_t i = 0; i < points.size(); i += stride) chosen.push_back(points[i]);
  const std::vector<KillPoint>& targets = chosen;
  std::atomic<size_t> next{0};
  std::atomic<int> killed{0};
  std::mutex mutex;
  std::vector<std::string> failures;
  auto worker = [&] {
    for (size_t i; (i = next++) < targets.size();) {
      const KillPoint& p = targets[i];
      const std::string where = p.call + " #" + std::to_string(p.nth);
      const std::filesystem::path data = work.path() / ("point" + std::to_string(i));
      // (strace's seccomp filter would skip the injection.)
      std::vector<std::string> argv = {LB_STRACE, "-f", "-qq", "-o", "/dev/null", "-E", kNoLeakCheck, "-e", "trace=" + p.call,
                                       "-e", "inject=" + p.call + ":signal=KILL:when=" + std::to_string(p.nth), "--"};
      for (const std::string& a : safety::AutoplayArgs(data, 2)) argv.push_back(a);
      const int status = safety::Run(argv);
      if (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL)) ++killed;
      // The next start repairs what the kill interrupted; then the folder must be whole.
      std::vector<std::string> restart = {safety::Game(), "--headless", "--frames", "30", "--data-dir", data.string(),
                                          "--content-dir", safety::Content()};
      const int again = safety::Run(restart);
      std::vector<std::string> problems;
      if (!WIFEXITED(again) || WEXITSTATUS(again) != 0) problems.push_back("the restart failed: " + std::to_string(again));
      DataCheck::Report r;
      {
        // The check opens the one stored-settings store of this process: one folder at a time.
        std::lock_guard lock(mutex);
        r = DataCheck::Inspect(data);
      }
      for (const std::string& problem : r.problems) problems.push_back(problem);
      // A level is settled whole or not at all, so every counter agrees with the records.
      if (r.values.contains("played") && r.values["DayPlayedMusic"] != r.values["played"])
        problems.push_back("DayPlayedMusic " + r.values["DayPlayedMusic"].dump() + " for " + r.values["played"].dump() +
                           " settled levels");
      std::error_code ec;
      std::filesystem::remove_all(data, ec);
      if (problems.empty()) continue;
      std::lock_guard lock(mutex);
      for (const std::string& problem : problems) failures.push_back(where + ": " + problem);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency() / 4, 2u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << targets.size() << " kill points:\n"
                                << ::testing::PrintToString(failures);
  EXPECT_GT(killed.load(), static_cast<int>(targets.size()) / 2) << "most kill points must end the game";
}

}  // namespace
