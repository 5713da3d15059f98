#pragma once
// Signals and files for the audio tests, written with libsndfile the way an encoder would.
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace lbtest {

inline std::vector<float> Sine(double freq, int rate, int frames, int channels, float amp = 0.5f) {
  std::vector<float> s(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[static_cast<size_t>(i * channels + c)] = amp * static_cast<float>(std::sin(2 * std::numbers::pi * freq * i / rate + c * 0.5));
  return s;
}

inline bool WriteSound(const std::string& path, int format, const std::vector<float>& s, int rate, int channels) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  sf_writef_float(f, s.data(), static_cast<sf_count_t>(s.size() / channels));
  return sf_close(f) == 0;
}

inline std::vector<float> ReadSound(const std::string& path, SF_INFO& info) {
  info = {};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  std::vector<float> s;
  if (!f) return s;
  s.resize(static_cast<size_t>(info.frames * info.channels));
  sf_readf_float(f, s.data(), info.frames);
  sf_close(f);
  return s;
}

// One folder per name and process, removed when the test program exits (each run used to leave its
// recordings and streamed files behind in the temporary folder).
inline std::filesystem::path TempDir(const std::string& name) {
  struct Cleanup {
    std::vector<std::filesystem::path> dirs;
    ~Cleanup() {
      std::error_code ec;
      for (const auto& d : dirs) std::filesystem::remove_all(d, ec);
    }
  };
  static Cleanup cleanup;
  auto dir = std::filesystem::temp_directory_path() / ("lanebeat_" + name + "_" + std::to_string(::getpid()));
  if (std::filesystem::create_directories(dir)) cleanup.dirs.push_back(dir);
  return dir;
}

}  // namespace lbtest
