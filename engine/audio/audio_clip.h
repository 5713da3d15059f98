#pragma once
// A sound: short ones held as float PCM interleaved by channel, long ones (songs) as their
// compressed bytes, decoded a little ahead of where they play. Either way a clip plays at
// the output rate: files of other rates are resampled as they are decoded.
#include "engine/audio/encoded_audio.h"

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
  std::vector<float> samples;  // frames × channels, interleaved; empty when streamed
  std::shared_ptr<const EncodedAudio> encoded;  // a streamed clip's compressed bytes
  int64_t length = 0;                           // a streamed clip's frames (its cut may be shorter than the file)
  int channels = 1;
  int frequency = 48000;
  bool streamed() const { return encoded != nullptr; }
  int64_t frames() const {
    if (encoded) return length;
    return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0;
  }
};

// How a decoded file is held: Auto streams clips of kStreamSeconds or more.
enum class AudioLoadType { Auto, DecompressOnLoad, Streaming };
constexpr double kStreamSeconds = 10.0;

class AudioClip;
using AudioClipPtr = std::shared_ptr<AudioClip>;

struct AudioDecodeOptions {
  // 0 keeps the file's own rate; the default is the output device's rate.
  int targetFrequency = -1;
  AudioType type = AudioType::UNKNOWN;
  AudioLoadType loadType = AudioLoadType::Auto;
};

class AudioClip {
public:
  // A silent clip of lengthSamples frames (cut a clip by creating one and copying into it).
  static AudioClipPtr Create(std::string name, int lengthSamples, int channels, int frequency);
  // Reads a whole file through (a file cut short or not sound fails here, not later while
  // it plays). Null and a logged reason when it cannot be read.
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
  // Plays from compressed bytes (a song), not from PCM held in memory.
  bool streamed() const { return data_->streamed(); }
  // The first lengthSamples frames as a clip of the same name and shape; a streamed clip's
  // cut shares its compressed bytes instead of copying samples.
  AudioClipPtr Cut(int lengthSamples) const;

  // Copies frames starting at offsetSamples into out (out.size() / channels frames); false
  // when the range does not fit inside the clip. A streamed clip decodes the range.
  bool GetData(std::span<float> out, int offsetSamples) const;
  // A streamed clip becomes a PCM one first (all of it in memory).
  bool SetData(std::span<const float> in, int offsetSamples);

  const std::shared_ptr<const AudioClipData>& data() const { return data_; }

  AudioClip(std::string name, std::shared_ptr<AudioClipData> data);

private:
  std::string name_;
  std::shared_ptr<const AudioClipData> data_;
};

}  // namespace lb
