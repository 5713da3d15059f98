#pragma once
// A sound kept as its file's bytes (a few MB for a song instead of tens as float PCM) and
// decoded as it plays. The whole file is read through once when it is opened, so its exact
// length is known and a file cut short fails at load, not half way through a level.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace lb {

struct EncodedAudio {
  std::vector<uint8_t> bytes;
  int channels = 1;
  int fileRate = 48000;
  int64_t fileFrames = 0;
  int rate = 48000;    // the rate it plays at: the file is resampled to it while decoding
  int64_t frames = 0;  // length at `rate`
  // A hash of each whole block of kBlockFrames decoded file frames (0 for silence), taken
  // when the file was read through: a codec seek is checked against it, since some codecs
  // land somewhere else (MP3 anywhere, Ogg near its end).
  static constexpr int kBlockFrames = 4096;
  std::vector<uint64_t> blockHashes;

  // Reads the bytes through to check and count them. Null and a reason when they are not
  // sound, or hold more than `maxSamples` samples (frames × channels). `rate` 0 keeps the
  // file's own rate.
  static std::shared_ptr<const EncodedAudio> Open(std::span<const uint8_t> bytes, int rate, int64_t maxSamples,
                                                  std::string& error);
};

// Decodes an EncodedAudio front to back from any start, at its playing rate. One per
// reader and thread; cheap to keep, costly to seek (a codec seek and a resampler reset).
class StreamDecoder {
public:
  explicit StreamDecoder(std::shared_ptr<const EncodedAudio> audio);
  ~StreamDecoder();
  StreamDecoder(const StreamDecoder&) = delete;
  StreamDecoder& operator=(const StreamDecoder&) = delete;

  // The next Read starts at this frame.
  void Seek(int64_t frame);
  int64_t position() const { return pos_; }
  // Fills `frames` interleaved frames from the position on; silence past the end (or where
  // the codec gives up).
  void Read(float* out, int64_t frames);

private:
  struct Impl;
  std::shared_ptr<const EncodedAudio> audio_;
  std::unique_ptr<Impl> impl_;
  int64_t pos_ = 0;
};

// The stretch of a streamed clip that was just played, decoded forward as play goes on,
// for readers on the game thread (the spectrum) that must not touch the mixer's chunks.
class DecodedWindow {
public:
  explicit DecodedWindow(std::shared_ptr<const EncodedAudio> audio) : audio_(audio), decoder_(std::move(audio)) {}
  const EncodedAudio* audio() const { return audio_.get(); }
  // Makes frames first..last readable (as far as they lie inside the clip).
  void Cover(int64_t first, int64_t last);
  // 0 outside what is covered.
  float At(int64_t frame, int channel) const {
    if (frame < start_ || frame >= end_) return 0.0f;
    return buf_[static_cast<size_t>((frame - start_) * audio_->channels + channel)];
  }

private:
  std::shared_ptr<const EncodedAudio> audio_;
  StreamDecoder decoder_;
  std::vector<float> buf_;
  int64_t start_ = 0, end_ = 0;
};

}  // namespace lb
