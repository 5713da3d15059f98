#pragma once
// A sound held in memory as float PCM, interleaved by channel. Decoded files are resampled
// to the output rate once, at load, so that playing them at pitch 1 is a plain copy.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace lb {

// What a download or a file claims to be; libsndfile also looks at the bytes themselves.
enum class AudioType { UNKNOWN, WAV, OGGVORBIS, MPEG, FLAC };

// The samples a mixer voice plays. Never changed once shared: SetData makes a new one.
struct AudioClipData {
  std::vector<float> samples;  // frames × channels, interleaved
  int channels = 1;
  int frequency = 48000;
  int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

class AudioClip;
using AudioClipPtr = std::shared_ptr<AudioClip>;

struct AudioDecodeOptions {
  // 0 keeps the file's own rate; the default is the output device's rate.
  int targetFrequency = -1;
  AudioType type = AudioType::UNKNOWN;
};

class AudioClip {
public:
  // A silent clip of lengthSamples frames (cut a clip by creating one and copying into it).
  static AudioClipPtr Create(std::string name, int lengthSamples, int channels, int frequency);
  // Decodes a whole file. Null and a logged reason when it cannot be read.
  static AudioClipPtr LoadFromFile(const std::string& path, const AudioDecodeOptions& options = {});
  static AudioClipPtr LoadFromMemory(std::string name, std::span<const uint8_t> bytes, const AudioDecodeOptions& options = {});
  // Same as above but answers the reason instead of logging it.
  static AudioClipPtr Decode(std::string name, std::span<const uint8_t> bytes, const AudioDecodeOptions& options, std::string& error);

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  int channels() const { return data_->channels; }
  int frequency() const { return data_->frequency; }
  // Length in frames (samples per channel).
  int samples() const { return static_cast<int>(data_->frames()); }
  float length() const;

  // Copies frames starting at offsetSamples into out (out.size() / channels frames); false
  // when the range does not fit inside the clip.
  bool GetData(std::span<float> out, int offsetSamples) const;
  bool SetData(std::span<const float> in, int offsetSamples);

  const std::shared_ptr<const AudioClipData>& data() const { return data_; }

  AudioClip(std::string name, std::shared_ptr<AudioClipData> data);

private:
  std::string name_;
  std::shared_ptr<const AudioClipData> data_;
};

// Converts interleaved PCM between rates (libsamplerate). Answers the input when the rates match.
std::vector<float> ResamplePcm(const std::vector<float>& in, int channels, int fromRate, int toRate);

}  // namespace lb
