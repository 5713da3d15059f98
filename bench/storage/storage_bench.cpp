// Cost of stored settings per call: plain int and encrypted text, read and write, and the
// end-of-frame commit that makes a frame's writes durable.
#include "engine/core/log.h"
#include "engine/storage/encrypted_prefs.h"
#include "engine/storage/player_prefs.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A temporary preferences store that lives as long as one benchmark function, so no benchmark sees
// the keys of another.
class Store {
public:
  Store() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lanebeat-bench-XXXXXX").string();
    // mkdtemp writes the unique suffix over the X characters in place, which is why the pattern is
    // a mutable string.
    dir_ = ::mkdtemp(pattern.data());
    lb::Log::SetStderr(false);
    lb::PlayerPrefs::Open(dir_);
    for (int i = 0; i < 200; ++i) lb::PlayerPrefs::SetInt("filler" + std::to_string(i), i);  // a realistic store
    // Saves the filler now, so that its cost stays out of the timed loops.
    lb::PlayerPrefs::Save();
  }
  ~Store() {
    // The store is closed before its directory is deleted, so nothing is still open on files that
    // are about to go.
    lb::PlayerPrefs::Close();
    lb::EncryptedPrefs::ForgetKey();
    std::filesystem::remove_all(dir_);
  }

private:
  std::filesystem::path dir_;
};

void BM_SetInt(benchmark::State& state) {
  Store store;
  int i = 0;
  // The counter makes each value differ from the one stored. The commit comes after the loop, so
  // this times the call alone; BM_SetIntAndEndFrame includes the commit.
  for (auto _ : state) lb::PlayerPrefs::SetInt("coinNum", ++i);
  lb::PlayerPrefs::EndFrame();
}
BENCHMARK(BM_SetInt)->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
  Store store;
  lb::PlayerPrefs::SetInt("coinNum", 200);
  // Commits first, so the loop reads with no write pending.
  lb::PlayerPrefs::EndFrame();
  for (auto _ : state) benchmark::DoNotOptimize(lb::PlayerPrefs::GetInt("coinNum"));
}
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond);

// One write per frame: the write plus its own durable commit.
void BM_SetIntAndEndFrame(benchmark::State& state) {
  Store store;
  int i = 0;
  for (auto _ : state) {
    lb::PlayerPrefs::SetInt("coinNum", ++i);
    lb::PlayerPrefs::EndFrame();
  }
}
BENCHMARK(BM_SetIntAndEndFrame)->Unit(benchmark::kMicrosecond);

void BM_EncryptedSetString(benchmark::State& state) {
  Store store;
  // The text is the same each time, so the time covers repeated writes of one value under one key.
  for (auto _ : state) lb::EncryptedPrefs::SetString("userName", "Player-ab12");
  lb::PlayerPrefs::EndFrame();
}
BENCHMARK(BM_EncryptedSetString)->Unit(benchmark::kMicrosecond);

void BM_EncryptedGetString(benchmark::State& state) {
  Store store;
  lb::EncryptedPrefs::SetString("userName", "Player-ab12");
  lb::PlayerPrefs::EndFrame();
  for (auto _ : state) benchmark::DoNotOptimize(lb::EncryptedPrefs::GetString("userName"));
}
BENCHMARK(BM_EncryptedGetString)->Unit(benchmark::kMicrosecond);

}  // namespace
