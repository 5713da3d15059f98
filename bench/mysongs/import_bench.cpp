// Import cost per minute of audio (the time of one iteration): decoding, listening with aubio, the beat map and the files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "tests/mysongs/test_audio.h"
#include "tools/mysongs/song_import.h"

namespace {
namespace fs = std::filesystem;
using namespace lb::mysongs;

void BM_ImportOneMinute(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("lanebeat_import_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  testing::MadeSong song = testing::MakeSong({128, 60, 0, 0, true});
  testing::WriteWav(song, dir / "minute.wav");
  for (auto _ : state) {
    fs::remove_all(dir / "data");
    ImportOptions o;
    o.dataDir = dir / "data";
    o.level = Level::Hard;
    benchmark::DoNotOptimize(ImportSong(dir / "minute.wav", o));
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_ImportOneMinute)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
