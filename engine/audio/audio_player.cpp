/*
 * Turns calls on a player into commands queued for the mixer, and answers reads from what the
 * mixer publishes for the same slot. A change of state is recorded twice: as a command, whose
 * number goes into stateSeq_, and in commanded_, which Current() answers until the mixer has
 * acknowledged that number. New clip data must go through Sent() before a SetClip command is
 * queued, since SendState() copies sent_ and feed_ into it. Volume, pitch, loop and mute travel
 * apart, through SendParams().
 */
#include "engine/audio/audio_player.h"

#include "engine/audio/audio.h"
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

namespace lb {

using audio_detail::kInvalidSlot;
using K = MixCommand::Kind;

AudioPlayer::AudioPlayer() : slot_(audio_detail::AcquireSlot()) {
  audio_detail::EnsureFrameHook();
  if (slot_ == kInvalidSlot) return;
  MixCommand c;
  c.kind = K::Open;
  c.slot = slot_;
  stateSeq_ = audio_detail::Send(std::move(c));
  SendParams();
}

AudioPlayer::~AudioPlayer() {
  if (slot_ == kInvalidSlot) return;
  MixCommand c;
  c.kind = K::Close;
  c.slot = slot_;
  // Close is queued before the slot is given back, so a later player in this slot has its Open
  // applied after it.
  audio_detail::Send(std::move(c));
  audio_detail::ReleaseSlot(slot_);
}

AudioPlayer::State AudioPlayer::Current() const {
  if (slot_ == kInvalidSlot) return commanded_;
  const PlayerPublished& pub = audio_detail::TheMixer().Published(slot_);
  // The acquire load pairs with the mixer's release store of ack, so the fields read below are at
  // least as new as that command. With stateSeq_ at 12, an ack of 11 still answers commanded_, and
  // 12 or more answers the mixer.
  if (pub.ack.load(std::memory_order_acquire) < stateSeq_) return commanded_;
  return State{pub.position.load(std::memory_order_relaxed), pub.playing.load(std::memory_order_relaxed),
               pub.paused.load(std::memory_order_relaxed)};
}

void AudioPlayer::SendParams() {
  if (slot_ == kInvalidSlot) return;
  MixCommand c;
  c.kind = K::SetParams;
  c.slot = slot_;
  // Mute goes out as gain 0 and leaves volume_ alone, so unmuting brings the old volume back.
  c.gain = mute_ ? 0.0f : std::max(0.0f, volume_);
  c.pitch = pitch_;
  c.loop = loop_;
  // The number is not kept in stateSeq_: raising it would make Current() answer an old commanded_
  // position until the mixer caught up.
  audio_detail::Send(std::move(c));
}

void AudioPlayer::SendState(int kind, double position) {
  MixCommand c;
  c.kind = static_cast<K>(kind);
  c.slot = slot_;
  c.position = position;
  if (c.kind == K::SetClip) {
    c.clip = sent_;
    c.feed = feed_;
  }
  const uint64_t seq = slot_ == kInvalidSlot ? 0 : audio_detail::Send(std::move(c));
  stateSeq_ = std::max(stateSeq_, seq);
}

void AudioPlayer::Sent(std::shared_ptr<const AudioClipData> data) {
  sent_ = std::move(data);
  heard_.reset();
  feed_ = sent_ && sent_->streamed() ? audio_detail::NewFeed(sent_->encoded, sent_->length, 0) : nullptr;
}

// Tells the streamer where the voice is about to play before the mixer gets there, so the
// first chunk is usually decoded by the time it is mixed.
void AudioPlayer::Hint(double position) {
  if (!feed_) return;
  feed_->SetPlayhead(position, loop_);
  audio_detail::KickStreamer();
}

void AudioPlayer::SyncClipData() {
  if (!clip_ || clip_->data() == sent_) return;
  Sent(clip_->data());
  SendState(static_cast<int>(K::SetClip), 0);
}

void AudioPlayer::SetClip(AudioClipPtr clip) {
  clip_ = std::move(clip);
  Sent(clip_ ? clip_->data() : nullptr);
  hasStart_ = false;
  commanded_ = State{};
  SendState(static_cast<int>(K::SetClip), 0);
}

void AudioPlayer::Play() {
  if (!clip_) return;
  const double start = hasStart_ ? startPos_ : 0.0;
  hasStart_ = false;
  // This comes first because it may replace feed_, which Hint() uses, and because a SetClip
  // command applied after Play would stop the voice.
  SyncClipData();
  commanded_ = State{start, true, false};
  Hint(start);
  SendState(static_cast<int>(K::Play), start);
}

void AudioPlayer::Pause() {
  // Starts from the live state, so the position reads on from where the mixer was rather than from
  // the last command.
  State s = Current();
  s.paused = true;
  commanded_ = s;
  SendState(static_cast<int>(K::Pause), 0);
}

void AudioPlayer::UnPause() {
  State s = Current();
  if (hasStart_) s.pos = startPos_;
  hasStart_ = false;
  s.paused = false;
  commanded_ = s;
  SendState(static_cast<int>(K::UnPause), 0);
}

void AudioPlayer::Stop() {
  hasStart_ = false;
  commanded_ = State{};
  SendState(static_cast<int>(K::Stop), 0);
}

void AudioPlayer::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
  if (!clip || slot_ == kInvalidSlot) return;
  MixCommand c;
  c.kind = K::OneShot;
  c.slot = slot_;
  c.clip = clip->data();
  if (c.clip->streamed()) c.feed = audio_detail::NewFeed(c.clip->encoded, c.clip->length, 0);
  c.gain = std::max(0.0f, volumeScale);
  // The main voice's state does not change, so stateSeq_ is left alone here too.
  audio_detail::Send(std::move(c));
}

bool AudioPlayer::isPlaying() const {
  const State s = Current();
  return s.running && !s.paused;
}

bool AudioPlayer::isPaused() const { return Current().paused; }

double AudioPlayer::positionFrames() const {
  if (!clip_) return 0;
  const State s = Current();
  // A position set while stopped shows at once, as the place the next Play starts from.
  if (hasStart_ && !(s.running && !s.paused)) return startPos_;
  return s.pos;
}

float AudioPlayer::time() const {
  if (!clip_ || clip_->frequency() <= 0) return 0;
  return static_cast<float>(positionFrames() / clip_->frequency());
}

int AudioPlayer::timeSamples() const { return static_cast<int>(std::floor(positionFrames())); }

void AudioPlayer::SetTimeSamples(int frames) { SeekTo(static_cast<double>(frames)); }

void AudioPlayer::SetTime(float seconds) {
  if (clip_) SeekTo(static_cast<double>(seconds) * clip_->frequency());
}

void AudioPlayer::SeekTo(double frames) {
  if (!clip_) return;
  const double pos = std::clamp(frames, 0.0, static_cast<double>(clip_->samples()));
  State s = Current();
  // While silent, the place is also kept for the next Play, which otherwise starts at 0; a
  // sounding voice just jumps.
  if (!(s.running && !s.paused)) {
    startPos_ = pos;
    hasStart_ = true;
  }
  s.pos = pos;
  commanded_ = s;
  Hint(pos);
  SendState(static_cast<int>(K::Seek), pos);
}

void AudioPlayer::SetVolume(float v) {
  volume_ = std::clamp(v, 0.0f, 1.0f);
  SendParams();
}

void AudioPlayer::SetPitch(float p) {
  pitch_ = std::clamp(p, 0.0f, 3.0f);
  SendParams();
}

void AudioPlayer::SetLoop(bool on) {
  loop_ = on;
  SendParams();
}

void AudioPlayer::SetMute(bool on) {
  mute_ = on;
  SendParams();
}

void AudioPlayer::GetSpectrumData(std::span<float> samples, int channel, FFTWindow window) const {
  std::fill(samples.begin(), samples.end(), 0.0f);
  if (!clip_ || !sent_ || !isPlaying()) {
    ComputeSpectrum(AudioClipData{}, 0, 1, false, channel, window, 0, samples);  // still checks the size
    return;
  }
  // Clip frames per output frame: a 24000 Hz clip at pitch 1 on a 48000 Hz output gives 0.5, so a
  // latency of 0.02 s puts heard 480 clip frames behind.
  const double step = static_cast<double>(pitch_) * sent_->frequency / Audio::OutputSampleRate();
  // What the speaker sounds now lies the output latency behind what has been mixed.
  const double heard = Current().pos - Audio::OutputLatency() * Audio::OutputSampleRate() * step;
  const float gain = mute_ ? 0.0f : volume_;
  if (!sent_->streamed()) {
    ComputeSpectrum(*sent_, heard, step, loop_, channel, window, gain, samples);
    return;
  }
  if (samples.size() > 8192) {
    ComputeSpectrum(AudioClipData{}, 0, 1, false, channel, window, 0, samples);  // logs the bad size
    return;
  }
  if (!heard_ || heard_->audio() != sent_->encoded.get()) heard_ = std::make_unique<DecodedWindow>(sent_->encoded);
  // Two output frames per bin, counted in clip frames: 1024 bins at step 0.5 need 1024 of them.
  const auto span = static_cast<double>(2 * samples.size()) * step;
  heard_->Cover(static_cast<int64_t>(std::floor(heard - span)) - 1, static_cast<int64_t>(std::ceil(heard)) + 1);
  const DecodedWindow& w = *heard_;
  ComputeSpectrum(sent_->frames(), sent_->channels, [&w](int64_t f, int c) { return w.At(f, c); }, heard, step, loop_,
                  channel, window, gain, samples);
}

}  // namespace lb
