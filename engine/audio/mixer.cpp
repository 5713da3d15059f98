/*
 * Mixes the playing voices into blocks of interleaved stereo. Mix() drains the command queue
 * through Apply(), adds each sounding main voice and one-shot to the block with Render(), ramps
 * the listener gain, limits the sum, and last publishes every open player's state with the number
 * of the last command applied to it. Clip buffers that are done with go through Release() into a
 * return ring, which CollectSpent() empties, so that their memory is normally not freed in the
 * middle of a mix.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lb {

Mixer::Mixer(int outputRate)
    : rate_(outputRate),
      players_(kMaxPlayers),
      limiterRelease_(static_cast<float>(std::exp(-1.0 / (kLimiterReleaseSeconds * outputRate)))),
      published_(new PlayerPublished[kMaxPlayers]) {}

void Mixer::CollectSpent() {
  Spent spent;
  while (spent_.TryPop(spent)) spent = Spent{};
}

void Mixer::Release(Voice& v) {
  // An empty voice returns early, so it takes no place in the ring.
  if (!v.clip && !v.feed) return;
  // When the return ring is full the buffer is freed here; rare, and only costs a stall.
  Spent s{std::move(v.clip), std::move(v.feed)};
  if (!spent_.TryPush(std::move(s))) s = Spent{};
  v.clip.reset();
  v.feed.reset();
}

void Mixer::StopOneShots(uint32_t owner) {
  for (auto& s : oneShots_) {
    if (s.voice.active && s.owner == owner) {
      s.voice.active = false;
      Release(s.voice);
    }
  }
}

void Mixer::Apply(MixCommand& cmd) {
  if (cmd.slot >= kMaxPlayers) return;
  Player& p = players_[cmd.slot];
  p.ack = cmd.seq;
  using K = MixCommand::Kind;
  switch (cmd.kind) {
    case K::Open:
      Release(p.main);
      StopOneShots(cmd.slot);
      p = Player{};
      p.open = true;
      // The reset above wiped the number, and publishing 0 would make the player wait for an
      // acknowledgement it should already have.
      p.ack = cmd.seq;
      break;
    case K::Close:
      Release(p.main);
      StopOneShots(cmd.slot);
      p.open = false;
      p.playing = p.paused = false;
      p.main.pos = 0;
      break;
    case K::SetClip:
      Release(p.main);
      p.main.clip = std::move(cmd.clip);
      p.main.feed = std::move(cmd.feed);
      p.playing = p.paused = false;
      p.main.pos = 0;
      break;
    case K::Play: {
      if (!p.main.clip) break;
      const double n = static_cast<double>(p.main.clip->frames());
      p.main.pos = std::clamp(cmd.position, 0.0, n);
      p.playing = true;
      p.paused = false;
      // Starts with no ramp; otherwise the first block would slide from the gain this voice last
      // sounded at.
      p.main.lastGain = p.gain;
      if (p.main.feed) p.main.feed->SetPlayhead(p.main.pos, p.loop);
      break;
    }
    case K::Stop:
      p.playing = p.paused = false;
      p.main.pos = 0;
      // Points the feed back at the start, where the next Play begins unless a position is set.
      if (p.main.feed) p.main.feed->SetPlayhead(0, p.loop);
      StopOneShots(cmd.slot);
      break;
    case K::Pause:
      p.paused = true;
      break;
    case K::UnPause:
      p.paused = false;
      break;
    case K::Seek:
      if (p.main.clip) p.main.pos = std::clamp(cmd.position, 0.0, static_cast<double>(p.main.clip->frames()));
      if (p.main.feed) p.main.feed->SetPlayhead(p.main.pos, p.loop);
      break;
    case K::SetParams:
      p.gain = cmd.gain;
      p.pitch = cmd.pitch;
      p.loop = cmd.loop;
      break;
    case K::OneShot: {
      if (!cmd.clip || !p.open) break;
      OneShot* slot = nullptr;
      // The first idle entry ends the search. With all busy and orders 7, 5 and 9, the one with 5
      // is cut off and reused.
      for (auto& s : oneShots_) {
        if (!s.voice.active) { slot = &s; break; }
        if (!slot || s.order < slot->order) slot = &s;  // steal the oldest when all are busy
      }
      Release(slot->voice);
      slot->owner = cmd.slot;
      slot->scale = cmd.gain;
      slot->order = ++oneShotOrder_;
      slot->voice.clip = std::move(cmd.clip);
      slot->voice.feed = std::move(cmd.feed);
      slot->voice.pos = 0;
      slot->voice.gain = slot->voice.lastGain = p.gain * cmd.gain;
      slot->voice.active = true;
      break;
    }
    case K::Listener:
      listenerGain_ = cmd.gain;
      listenerPaused_ = cmd.paused;
      break;
    case K::None:
      break;
  }
}

namespace {

// Frames of a clip held as PCM.
struct PcmFrames {
  const float* s;
  int ch;
  const float* At(int64_t i) const { return s + i * ch; }
};

// Frames of a streamed clip, one decoded chunk held at a time. A chunk that is not there
// yet sounds as silence on the device; the null device waits for it.
class StreamFrames {
public:
  StreamFrames(StreamFeed& feed, bool wait) : feed_(feed), wait_(wait) {}
  ~StreamFrames() { Drop(); }
  const float* At(int64_t i) {
    const int64_t c = i / StreamFeed::kChunkFrames;
    // Compared with chunk_ rather than slot_, so a chunk that could not be claimed is tried and
    // counted as an underrun once, not again for each frame in it.
    if (c != chunk_) Take(c);
    if (slot_ < 0) return kSilence;
    return feed_.SlotData(slot_) + (i - c * StreamFeed::kChunkFrames) * feed_.channels();
  }

private:
  void Drop() {
    if (slot_ >= 0) feed_.Unclaim(slot_, chunk_);
    slot_ = -1;
  }
  void Take(int64_t c) {
    // Drop() must run while chunk_ still names the old chunk, because Unclaim() is given both.
    Drop();
    chunk_ = c;
    slot_ = feed_.Claim(c);
    if (slot_ < 0 && wait_ && feed_.WaitFor(c)) slot_ = feed_.Claim(c);
    if (slot_ < 0) audio_detail::CountUnderrun();
  }
  static constexpr float kSilence[64] = {};
  StreamFeed& feed_;
  bool wait_;
  int64_t chunk_ = -1;
  int slot_ = -1;
};

}  // namespace

template <typename Frames>
double Mixer::RenderFrom(Frames& src, Voice& v, float pitch, bool loop, float* out, int frames) {
  const int64_t n = v.clip->frames();
  const int ch = v.clip->channels;
  // Clip frames per output frame: a 44100 Hz clip at pitch 1 on a 48000 Hz output moves 0.91875
  // frames at a time.
  const double step = static_cast<double>(pitch) * v.clip->frequency / rate_;
  const float g0 = v.lastGain, dg = (v.gain - v.lastGain) / static_cast<float>(frames);
  const double end = static_cast<double>(n);
  double pos = v.pos;
  for (int i = 0; i < frames; ++i) {
    if (pos >= end) {
      if (!loop || step <= 0) break;
      // Wraps with the fraction kept: in a clip of 1000 frames, 1000.4 becomes 0.4, so loops do
      // not drift.
      pos = std::fmod(pos, end);
    }
    const int64_t i0 = static_cast<int64_t>(pos);
    const float frac = static_cast<float>(pos - static_cast<double>(i0));
    const float* a = src.At(i0);
    // The samples are copied out before the second At() below, which may release the chunk that a
    // points into.
    float l = a[0];
    float r = ch > 1 ? a[1] : l;
    if (frac != 0.0f) {
      // Past the last frame a loop blends into frame 0, while a clip that ends holds its last
      // frame.
      const int64_t i1 = i0 + 1 < n ? i0 + 1 : (loop ? 0 : i0);
      const float* b = src.At(i1);
      l += (b[0] - l) * frac;
      r += ((ch > 1 ? b[1] : b[0]) - r) * frac;
    }
    // Counting from i + 1 makes the last frame land on the new gain: from 0 to 1 over 4 frames
    // gives 0.25, 0.5, 0.75 and 1.
    const float g = g0 + dg * static_cast<float>(i + 1);
    out[2 * i] += l * g;
    out[2 * i + 1] += r * g;
    pos += step;
  }
  return pos;
}

bool Mixer::Render(Voice& v, float pitch, bool loop, float* out, int frames) {
  const int64_t n = v.clip->frames();
  // An empty clip counts as finished, which also keeps fmod from dividing by a length of zero.
  if (n == 0) return false;
  const double step = static_cast<double>(pitch) * v.clip->frequency / rate_;
  double pos;
  if (v.feed) {
    StreamFrames src(*v.feed, waitForStreams_.load(std::memory_order_relaxed));
    pos = RenderFrom(src, v, pitch, loop, out, frames);
  } else {
    PcmFrames src{v.clip->samples.data(), v.clip->channels};
    pos = RenderFrom(src, v, pitch, loop, out, frames);
  }
  v.lastGain = v.gain;
  const double end = static_cast<double>(n);
  // The last step of a block can cross the end with no frame left to wrap it, so it is wrapped
  // here before the position is stored.
  if (pos >= end && loop && step > 0) pos = std::fmod(pos, end);
  if (pos >= end) {
    v.pos = 0;
    return false;
  }
  v.pos = pos;
  if (v.feed) v.feed->SetPlayhead(pos, loop);
  return true;
}

void Mixer::Limit(float* out, int frames) {
  // Instant attack, so no sample ever passes the ceiling (no look-ahead either: that would
  // delay the output behind the positions the level clock reads); an exponential release
  // brings the gain back once the loud part is over.
  for (int i = 0; i < frames; ++i) {
    float& l = out[2 * i];
    float& r = out[2 * i + 1];
    // An infinite sample would push the cut to 1 and silence what follows until the release wore
    // off.
    if (!std::isfinite(l)) l = 0;
    if (!std::isfinite(r)) r = 0;
    const float peak = std::max(std::abs(l), std::abs(r));
    // The cut (one minus the gain) decays, not the gain: near 1 a float gain would stick
    // a little below it and quietly turn the music down for good.
    limiterCut_ = limiterCut_ > 1e-7f ? limiterCut_ * limiterRelease_ : 0.0f;
    // Raises the cut just enough for this peak: at twice the ceiling the cut becomes 0.5. Both
    // channels share the gain, so the stereo balance holds.
    if (peak * (1.0f - limiterCut_) > kLimiterCeiling) limiterCut_ = 1.0f - kLimiterCeiling / peak;
    const float gain = 1.0f - limiterCut_;
    l *= gain;
    r *= gain;
  }
}

void Mixer::Mix(float* out, int frames) {
  MixCommand cmd;
  while (commands_.TryPop(cmd)) {
    Apply(cmd);
    // Lets go of a clip or feed that Apply() did not take, such as a one-shot for a closed player.
    cmd = MixCommand{};
  }
  std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
  // Under a listener pause the block stays silent and positions stand still, but commands are
  // still applied and published.
  if (!listenerPaused_) {
    for (uint32_t i = 0; i < kMaxPlayers; ++i) {
      Player& p = players_[i];
      if (!p.open || !p.playing || p.paused || !p.main.clip) continue;
      p.main.gain = p.gain;
      if (!Render(p.main, p.pitch, p.loop, out, frames)) p.playing = false;
    }
    for (auto& s : oneShots_) {
      if (!s.voice.active) continue;
      // The owner's gain, pitch and pause are read afresh for each block, so its one-shots follow
      // it even when its main voice is stopped.
      const Player& p = players_[s.owner];
      if (p.paused) continue;
      s.voice.gain = p.gain * s.scale;
      if (!Render(s.voice, p.pitch, false, out, frames)) {
        s.voice.active = false;
        Release(s.voice);
      }
    }
    const float l0 = lastListenerGain_, dl = (listenerGain_ - lastListenerGain_) / static_cast<float>(frames);
    for (int i = 0; i < frames; ++i) {
      const float g = l0 + dl * static_cast<float>(i + 1);
      out[2 * i] *= g;
      out[2 * i + 1] *= g;
    }
    lastListenerGain_ = listenerGain_;
    Limit(out, frames);
  }
  for (uint32_t i = 0; i < kMaxPlayers; ++i) {
    const Player& p = players_[i];
    PlayerPublished& pub = published_[i];
    // A closed player is published once more after its last command, then skipped.
    if (pub.ack.load(std::memory_order_relaxed) == p.ack && !p.open) continue;
    pub.position.store(p.main.pos, std::memory_order_relaxed);
    pub.playing.store(p.open && p.playing, std::memory_order_relaxed);
    pub.paused.store(p.open && p.paused, std::memory_order_relaxed);
    // Stored last, with release order, so a reader that sees this number also sees the state
    // stored above.
    pub.ack.store(p.ack, std::memory_order_release);
  }
  mixedFrames_.fetch_add(frames, std::memory_order_acq_rel);
}

}  // namespace lb
