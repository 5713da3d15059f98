#pragma once
// Songs made up for the import tests, with their onsets known to the sample.
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace lb::mysongs::testing {

struct MadeSong {
  std::vector<float> samples;
  int rate = 44100;
  std::vector<double> onsets;  // seconds: every hit a tile may land on
};

struct SongShape {
  double bpm = 120;
  double seconds = 30;
  double silenceBefore = 0;     // s of silence at the start
  double driftPerMinute = 0;    // bpm gained per minute of music
  bool eighths = false;         // a hat between beats
  double padFrom = -1, padTo = -1;  // a held chord with no hits over it
};

inline void AddKick(MadeSong& s, double at, float gain) {
  const int n = int(0.18 * s.rate);
  const size_t start = size_t(at * s.rate);
  double phase = 0;
  for (int i = 0; i < n && start + size_t(i) < s.samples.size(); ++i) {
    const double t = double(i) / s.rate;
    phase += 2 * M_PI * (50 + 120 * std::exp(-t * 40)) / s.rate;
    s.samples[start + size_t(i)] += gain * float(std::sin(phase) * std::exp(-t * 18));
  }
}

inline void AddHat(MadeSong& s, double at, std::mt19937& rng) {
  std::uniform_real_distribution<float> noise(-1, 1);
  const int n = int(0.04 * s.rate);
  const size_t start = size_t(at * s.rate);
  float prev = 0;
  for (int i = 0; i < n && start + size_t(i) < s.samples.size(); ++i) {
    float x = noise(rng);
    s.samples[start + size_t(i)] += 0.25f * (x - prev) * float(std::exp(-double(i) / s.rate * 90));
    prev = x;
  }
}

inline MadeSong MakeSong(const SongShape& shape) {
  MadeSong s;
  s.samples.assign(size_t((shape.silenceBefore + shape.seconds) * s.rate), 0.f);
  std::mt19937 rng(7);
  double t = shape.silenceBefore, bpm = shape.bpm;
  int beat = 0;
  while (t < shape.silenceBefore + shape.seconds - 0.3) {
    const double period = 60.0 / bpm;
    const bool inPad = shape.padFrom >= 0 && t >= shape.padFrom && t < shape.padTo;
    if (!inPad) {
      AddKick(s, t, beat % 4 == 0 ? 0.9f : 0.6f);
      s.onsets.push_back(t);
      if (shape.eighths) {
        AddHat(s, t + period / 2, rng);
        s.onsets.push_back(t + period / 2);
      }
    }
    t += period;
    bpm += shape.driftPerMinute * period / 60.0;
    ++beat;
  }
  if (shape.padFrom >= 0) {
    const size_t a = size_t(shape.padFrom * s.rate), b = std::min(s.samples.size(), size_t(shape.padTo * s.rate));
    s.onsets.push_back(shape.padFrom);
    AddKick(s, shape.padFrom, 0.8f);
    for (size_t i = a; i < b; ++i) {
      const double x = double(i - a) / s.rate;
      const double env = std::min(1.0, x * 20) * std::min(1.0, double(b - i) / s.rate * 20);
      s.samples[i] += float(0.2 * env * (std::sin(2 * M_PI * 220 * x) + std::sin(2 * M_PI * 277 * x) +
                                         std::sin(2 * M_PI * 330 * x)) / 3);
    }
  }
  return s;
}

inline void WriteWav(const MadeSong& s, const std::filesystem::path& path, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
  SF_INFO info{};
  info.samplerate = s.rate;
  info.channels = 1;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return;
  sf_writef_float(f, s.samples.data(), sf_count_t(s.samples.size()));
  sf_close(f);
}

}  // namespace lb::mysongs::testing
