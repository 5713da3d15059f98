// Start-up from the first scene to the level scene's home screen, an autoplay run of three
// levels, and every catalogue song in a row offline, headless over this build's packaged
// content. Peak memory is the process's peak resident size during each benchmark alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "game/flow/game_run.h"
#include "game/music/remote_content.h"

namespace {

std::string FreshDataDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lanebeat-bench-XXXXXX").string();
  return ::mkdtemp(pattern.data());
}

GameOptions Headless(const std::string& data) {
  GameOptions o;
  o.headless = true;
  o.dataDir = data;
  o.contentDir = std::string(LB_CONTENT_DIR);
  return o;
}

// The kernel's peak resident size (VmHWM), which writing 5 to clear_refs starts afresh.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
double PeakMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

void Counters(benchmark::State& state, int64_t waits0) {
  state.counters["peak_MB"] = PeakMb();
  // Frame steps that had to wait for the song decoder (0 when it keeps ahead).
  state.counters["stream_waits"] = static_cast<double>(lb::Audio::StreamWaits() - waits0);
}

// A first start: no stored settings, so the song order, stores and catalogue are all made.
void BM_StartupToHome(benchmark::State& state) {
  lb::Log::SetStderr(false);
  ResetPeak();
  const int64_t waits0 = lb::Audio::StreamWaits();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string data = FreshDataDir();
    GameOptions o = Headless(data);
    o.stopAtHome = true;
    state.ResumeTiming();
    RunGame(o);
    state.PauseTiming();
    std::filesystem::remove_all(data);
    state.ResumeTiming();
  }
  Counters(state, waits0);
}
BENCHMARK(BM_StartupToHome)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_AutoplayThreeLevels(benchmark::State& state) {
  lb::Log::SetStderr(false);
  ResetPeak();
  const int64_t waits0 = lb::Audio::StreamWaits();
  for (auto _ : state) {
    const std::string data = FreshDataDir();
    GameOptions o = Headless(data);
    o.autoplay = true;
    o.plays = 3;
    RunGame(o);
    std::filesystem::remove_all(data);
  }
  Counters(state, waits0);
}
BENCHMARK(BM_AutoplayThreeLevels)->Unit(benchmark::kMillisecond)->Iterations(3);

// The packaged songs and then the remote-only ones, served from the packaged remote folder.
void BM_EveryCatalogueSongOffline(benchmark::State& state) {
  lb::Log::SetStderr(false);
  RemoteContent::SetBaseUrl("file://" + std::string(LB_CONTENT_DIR) + "/remote/");
  ResetPeak();
  const int64_t waits0 = lb::Audio::StreamWaits();
  std::set<std::string> songs;
  for (auto _ : state) {
    const std::string data = FreshDataDir();
    GameOptions o = Headless(data);
    o.autoplay = true;
    o.plays = 10;  // the catalogue's songs, each once, in catalogue order
    o.onLevelFinished = [&songs](const std::string& line) {
      const auto at = line.find("\"musicId\":\"");
      if (at != std::string::npos) songs.insert(line.substr(at + 11, 5));
    };
    RunGame(o);
    std::filesystem::remove_all(data);
  }
  RemoteContent::SetBaseUrl("");
  Counters(state, waits0);
  state.counters["songs"] = static_cast<double>(songs.size());
}
BENCHMARK(BM_EveryCatalogueSongOffline)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
