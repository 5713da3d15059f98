#pragma once
// What one mixer voice of a compressed clip is about to play: chunks decoded ahead of the
// voice's position by the streamer thread. The mixer reads a chunk without either side
// waiting: each chunk slot is claimed with one compare-and-swap, and the streamer only
// rewrites slots nobody holds.
#include "engine/audio/encoded_audio.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace lb {

class StreamFeed {
public:
  static constexpr int kChunkFrames = 4096;  // 85 ms at 48 kHz
  static constexpr int kLead = 16;           // chunks kept decoded from the play position on
  static constexpr int kSlots = kLead + 8;

  StreamFeed(std::shared_ptr<const EncodedAudio> audio, int64_t frames);

  int channels() const { return audio_->channels; }
  int64_t frames() const { return frames_; }

  // Any thread: where the voice plays now, or is about to after a play or a seek.
  void SetPlayhead(double frame, bool loop);

  // Mixer: the slot holding `chunk`, held until Unclaim; -1 while it is not decoded yet.
  int Claim(int64_t chunk);
  const float* SlotData(int slot) const { return data_.get() + static_cast<size_t>(slot) * SlotFloats(); }
  void Unclaim(int slot, int64_t chunk) { tags_[static_cast<size_t>(slot)].store(chunk, std::memory_order_release); }
  // Null device only (the mixer runs in the game's frame step there): waits for the
  // streamer to decode `chunk`, so a simulated run sounds the same however busy the machine
  // is. Gives up after two seconds. The device's audio thread never calls it.
  bool WaitFor(int64_t chunk);

  // Streamer thread: decodes one missing chunk near the play position; false when none is missing.
  bool FillOne();

private:
  static constexpr int64_t kEmpty = -1, kWriting = -2, kRead = int64_t{1} << 62;
  size_t SlotFloats() const { return static_cast<size_t>(kChunkFrames) * static_cast<size_t>(audio_->channels); }
  int64_t Chunks() const { return (frames_ + kChunkFrames - 1) / kChunkFrames; }
  bool Present(int64_t chunk) const;
  bool Wanted(int64_t chunk, int64_t head, bool loop) const;

  std::shared_ptr<const EncodedAudio> audio_;
  int64_t frames_;
  std::unique_ptr<float[]> data_;
  std::array<std::atomic<int64_t>, kSlots> tags_;
  std::atomic<int64_t> head_{0};
  std::atomic<bool> loop_{false};
  std::atomic<int64_t> urgent_{-1};
  std::atomic<int> waiters_{0};
  std::mutex waitMutex_;
  std::condition_variable ready_;
  std::unique_ptr<StreamDecoder> decoder_;  // streamer thread only
};

namespace audio_detail {
// A feed the streamer thread decodes for, from startFrame on, for as long as anyone else holds it.
std::shared_ptr<StreamFeed> NewFeed(std::shared_ptr<const EncodedAudio> audio, int64_t frames, double startFrame);
// Wakes the streamer at once (a play or seek moved a play position).
void KickStreamer();
// A mixed frame of a streamed voice that had nothing decoded yet (it sounds as silence).
void CountUnderrun();
}  // namespace audio_detail

}  // namespace lb
