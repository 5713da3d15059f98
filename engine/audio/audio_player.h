#pragma once
// One playing voice on the mixer, driven from the game thread: the part of an AudioSource
// that does not need a GameObject (tools and tests use it directly).
//
// Reads answer what the mixer last mixed, except right after a change the mixer has not
// picked up yet: then they answer the change (time set to 5 reads 5 at once).
#include "engine/audio/audio_clip.h"
#include "engine/audio/spectrum.h"
#include "engine/audio/stream_feed.h"

#include <cstdint>
#include <span>

namespace lb {

class AudioPlayer {
public:
  AudioPlayer();
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  // Changing the clip stops what was playing.
  void SetClip(AudioClipPtr clip);
  const AudioClipPtr& clip() const { return clip_; }

  // Plays from the position set while stopped or paused, else from the start.
  void Play();
  void Pause();
  void UnPause();
  void Stop();
  // Plays `clip` once on top of whatever this player plays; plays overlap. Follows this
  // player's volume, pitch and pause; Stop ends it.
  void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);

  bool isPlaying() const;
  bool isPaused() const;
  // Position in the clip: seconds and frames. 0 without a clip.
  float time() const;
  void SetTime(float seconds);
  int timeSamples() const;
  void SetTimeSamples(int frames);
  double positionFrames() const;

  float volume() const { return volume_; }
  void SetVolume(float v);
  float pitch() const { return pitch_; }
  // Clamped to [0, 3]; 0 holds the position.
  void SetPitch(float p);
  bool loop() const { return loop_; }
  void SetLoop(bool on);
  bool mute() const { return mute_; }
  void SetMute(bool on);

  // The spectrum of what this player is sounding now (zeros when it is not playing).
  void GetSpectrumData(std::span<float> samples, int channel, FFTWindow window) const;

private:
  struct State {
    double pos = 0;
    bool running = false;
    bool paused = false;
  };
  State Current() const;
  void SendParams();
  void SendState(int kind, double position);
  void SyncClipData();
  void SeekTo(double frames);
  void Sent(std::shared_ptr<const AudioClipData> data);
  void Hint(double position);

  uint32_t slot_;
  AudioClipPtr clip_;
  std::shared_ptr<const AudioClipData> sent_;  // the buffer the mixer holds for the main voice
  std::shared_ptr<StreamFeed> feed_;           // its decoded stretch, when the clip is streamed
  mutable std::unique_ptr<DecodedWindow> heard_;  // a streamed clip's spectrum reads this
  float volume_ = 1, pitch_ = 1;
  bool loop_ = false, mute_ = false;
  uint64_t stateSeq_ = 0;
  State commanded_;
  double startPos_ = 0;
  bool hasStart_ = false;
};

}  // namespace lb
