#pragma once
// The mixer: every player's voices summed into the device's stereo float stream. Mix() runs
// on the audio thread (or, with the null device, on the game thread inside the simulated
// frame step); the game side only pushes commands and reads what Mix() published.
#include "engine/audio/audio_clip.h"
#include "engine/audio/spsc_ring.h"
#include "engine/audio/stream_feed.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace lb {

struct MixCommand {
  enum class Kind : uint8_t { None, Open, Close, SetClip, Play, Stop, Pause, UnPause, Seek, SetParams, OneShot, Listener };
  Kind kind = Kind::None;
  uint32_t slot = 0;
  uint64_t seq = 0;
  std::shared_ptr<const AudioClipData> clip;
  std::shared_ptr<StreamFeed> feed;  // with a compressed clip: its decoded stretch for this voice
  double position = 0;               // frames of the clip
  float gain = 1;       // volume with mute folded in; for OneShot the volume scale
  float pitch = 1;
  bool loop = false;
  bool paused = false;  // Listener: pause everything
};

// What Mix() last published for one player; read from the game thread.
struct PlayerPublished {
  std::atomic<uint64_t> ack{0};       // seq of the last command applied to this slot
  std::atomic<double> position{0};    // frames of the clip, at the end of the last mixed block
  std::atomic<bool> playing{false};   // main voice running (paused or not)
  std::atomic<bool> paused{false};
};

class Mixer {
public:
  static constexpr uint32_t kMaxPlayers = 512;
  static constexpr int kMaxOneShots = 64;
  // The master output never goes past -1 dBFS: a loud jingle over the music is turned down
  // for a moment instead of clipping. Quieter mixes pass unchanged.
  static constexpr float kLimiterCeiling = 0.891f;
  static constexpr double kLimiterReleaseSeconds = 0.08;

  explicit Mixer(int outputRate);

  int outputRate() const { return rate_; }
  // With the null device the mixer runs in the game's frame step: a streamed voice waits
  // for its chunk there instead of sounding a gap, so simulated runs stay sample-exact.
  void SetWaitForStreams(bool on) { waitForStreams_.store(on, std::memory_order_relaxed); }

  // Game thread.
  bool Push(MixCommand&& cmd) { return commands_.TryPush(std::move(cmd)); }
  const PlayerPublished& Published(uint32_t slot) const { return published_[slot]; }
  // Buffers the mixer is done with come back here so they are freed off the audio thread.
  void CollectSpent();

  // Audio thread: fills frames × 2 interleaved floats.
  void Mix(float* out, int frames);
  int64_t mixedFrames() const { return mixedFrames_.load(std::memory_order_acquire); }

private:
  using ClipRef = std::shared_ptr<const AudioClipData>;
  using FeedRef = std::shared_ptr<StreamFeed>;
  struct Spent {
    ClipRef clip;
    FeedRef feed;
  };
  struct Voice {
    ClipRef clip;
    FeedRef feed;
    double pos = 0;
    float gain = 1;      // target gain for this block
    float lastGain = 1;  // gain at the end of the previous block; ramped towards gain
    bool active = false;
  };
  struct Player {
    bool open = false;
    Voice main;
    bool playing = false;
    bool paused = false;
    float gain = 1;
    float pitch = 1;
    bool loop = false;
    uint64_t ack = 0;
  };
  struct OneShot {
    uint32_t owner = 0;
    Voice voice;
    float scale = 1;
    uint64_t order = 0;
  };

  void Apply(MixCommand& cmd);
  void Release(Voice& v);
  void StopOneShots(uint32_t owner);
  void Limit(float* out, int frames);
  // Adds one voice into out; answers false when a non-looping voice ran off its end.
  bool Render(Voice& v, float pitch, bool loop, float* out, int frames);
  template <typename Frames>
  double RenderFrom(Frames& src, Voice& v, float pitch, bool loop, float* out, int frames);

  int rate_;
  SpscRing<MixCommand> commands_{8192};
  SpscRing<Spent> spent_{1024};
  std::atomic<bool> waitForStreams_{false};
  std::vector<Player> players_;
  std::array<OneShot, kMaxOneShots> oneShots_{};
  uint64_t oneShotOrder_ = 0;
  float listenerGain_ = 1, lastListenerGain_ = 1;
  bool listenerPaused_ = false;
  float limiterCut_ = 0;
  float limiterRelease_;
  std::unique_ptr<PlayerPublished[]> published_;
  std::atomic<int64_t> mixedFrames_{0};
};

}  // namespace lb
