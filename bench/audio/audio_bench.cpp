// Mixing cost against real time, and the load time of a song.
#include "engine/audio/audio.h"
#include "engine/audio/audio_player.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <vector>

namespace {

std::vector<float> Tone(double hz, int rate, int frames, int channels) {
  std::vector<float> s(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[static_cast<size_t>(i * channels + c)] = 0.1f * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate));
  return s;
}

// 16 voices (stereo songs and mono effects) for 60 s of output. "audio_fraction" is CPU
// time over the length of the audio: 0.01 means mixing takes 1 % of one core.
void BM_Mix16VoicesFor60s(benchmark::State& state) {
  const bool pitched = state.range(0) != 0;
  lb::Audio::Init({});
  std::vector<std::unique_ptr<lb::AudioPlayer>> players;
  for (int v = 0; v < 16; ++v) {
    const int channels = v % 2 ? 1 : 2;
    auto clip = lb::AudioClip::Create("v" + std::to_string(v), 48000 * 7, channels, 48000);
    clip->SetData(Tone(220.0 + 40 * v, 48000, 48000 * 7, channels), 0);
    auto p = std::make_unique<lb::AudioPlayer>();
    p->SetClip(clip);
    p->SetLoop(true);
    if (pitched) p->SetPitch(0.9f + 0.02f * static_cast<float>(v));
    p->Play();
    players.push_back(std::move(p));
  }
  double cpu = 0;
  for (auto _ : state) {
    const std::clock_t c0 = std::clock();
    for (int i = 0; i < 3600; ++i) lb::Audio::Advance(1.0 / 60.0);
    cpu += static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
  }
  state.counters["audio_fraction"] = cpu / (60.0 * static_cast<double>(state.iterations()));
  players.clear();
  lb::Audio::Advance(0.01);
  lb::Audio::Shutdown();
}
BENCHMARK(BM_Mix16VoicesFor60s)->Arg(0)->Arg(1)->ArgName("pitched")->Unit(benchmark::kMillisecond);

const std::vector<uint8_t>& ThreeMinuteMp3() {
  static std::vector<uint8_t> bytes = [] {
    const auto path = std::filesystem::temp_directory_path() / "lanebeat_bench_3min.mp3";
    if (!std::filesystem::exists(path)) {
      const int rate = 44100, frames = rate * 180;
      SF_INFO info{};
      info.samplerate = rate;
      info.channels = 2;
      info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
      const auto tmp = path.string() + ".part";
      SNDFILE* f = sf_open(tmp.c_str(), SFM_WRITE, &info);
      auto s = Tone(440, rate, rate, 2);
      for (int sec = 0; f && sec < frames / rate; ++sec) sf_writef_float(f, s.data(), rate);
      if (f) sf_close(f);
      std::filesystem::rename(tmp, path);
    }
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

// Loading a 3-minute 44.1 kHz stereo MP3 from memory: as a song loads (read through once to
// check and count it, kept compressed), and decoded whole and resampled to 48 kHz (what a
// song load cost before songs streamed). "held_MB" is what the clip keeps in memory.
void BM_Load3MinuteMp3(benchmark::State& state) {
  const auto& bytes = ThreeMinuteMp3();
  lb::AudioDecodeOptions options;
  options.targetFrequency = 48000;
  options.loadType = state.range(0) ? lb::AudioLoadType::Streaming : lb::AudioLoadType::DecompressOnLoad;
  double held = 0;
  for (auto _ : state) {
    std::string error;
    auto clip = lb::AudioClip::Decode("song", bytes, options, error);
    if (!clip) state.SkipWithError(error.c_str());
    else held = clip->streamed() ? static_cast<double>(clip->data()->encoded->bytes.size())
                                 : static_cast<double>(clip->data()->samples.size() * sizeof(float));
    benchmark::DoNotOptimize(clip);
  }
  state.counters["held_MB"] = held / (1 << 20);
}
BENCHMARK(BM_Load3MinuteMp3)->Arg(1)->Arg(0)->ArgName("streamed")->Unit(benchmark::kMillisecond)->Iterations(3);

// Playing that song streamed (decoded and resampled on the streamer thread as it plays).
// "audio_fraction" is the process's CPU time, every thread, over the length of the audio.
void BM_PlayStreamedMp3(benchmark::State& state) {
  lb::Audio::Init({});
  std::string error;
  auto clip = lb::AudioClip::Decode("song", ThreeMinuteMp3(), {.loadType = lb::AudioLoadType::Streaming}, error);
  if (!clip) {
    state.SkipWithError(error.c_str());
    return;
  }
  double cpu = 0, seconds = 0;
  for (auto _ : state) {
    lb::AudioPlayer p;
    p.SetClip(clip);
    p.Play();
    const std::clock_t c0 = std::clock();
    for (int i = 0; i < 60 * 60; ++i) lb::Audio::Advance(1.0 / 60.0);
    cpu += static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    seconds += 60;
  }
  state.counters["audio_fraction"] = cpu / seconds;
  lb::Audio::Advance(0.01);
  lb::Audio::Shutdown();
}
BENCHMARK(BM_PlayStreamedMp3)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
