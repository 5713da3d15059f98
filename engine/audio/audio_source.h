#pragma once
// Plays one clip on its object, plus any number of overlapping one-shots. Positions read
// back what the mixer has actually mixed; Audio::OutputLatency() says how much later the
// speaker sounds it.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/core/component.h"

#include <span>

namespace lb {

class AudioSource : public Component {
public:
  AudioSource();

  const AudioClipPtr& clip() const { return player_.clip(); }
  void SetClip(AudioClipPtr clip) { player_.SetClip(std::move(clip)); }

  // Plays from the position set while stopped or paused, else from the start. A disabled
  // source (or one on an inactive object) does not play.
  void Play();
  void Pause() { player_.Pause(); }
  void UnPause() { player_.UnPause(); }
  void Stop() { player_.Stop(); }
  void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);

  bool isPlaying() const { return player_.isPlaying(); }
  float time() const { return player_.time(); }
  void SetTime(float seconds) { player_.SetTime(seconds); }
  int timeSamples() const { return player_.timeSamples(); }
  void SetTimeSamples(int frames) { player_.SetTimeSamples(frames); }

  bool loop() const { return player_.loop(); }
  void SetLoop(bool on) { player_.SetLoop(on); }
  float pitch() const { return player_.pitch(); }
  void SetPitch(float p) { player_.SetPitch(p); }
  float volume() const { return player_.volume(); }
  void SetVolume(float v) { player_.SetVolume(v); }
  bool mute() const { return player_.mute(); }
  void SetMute(bool on) { player_.SetMute(on); }
  // Plays the clip whenever the source becomes enabled on an active object (default on).
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool on) { playOnAwake_ = on; }

  // samples.size(): a power of two from 64 to 8192 bins up to half the output rate.
  void GetSpectrumData(std::span<float> samples, int channel, FFTWindow window) const {
    player_.GetSpectrumData(samples, channel, window);
  }

  void OnEnable() override;
  void OnDisable() override;

  // The voice itself, for code that holds a player rather than a component.
  AudioPlayer& player() { return player_; }

private:
  AudioPlayer player_;
  bool playOnAwake_ = true;
};

// The ears of the scene: the master volume and a pause of all sound.
class AudioListener : public Component {
public:
  static float volume();
  static void SetVolume(float v);
  static bool pause();
  static void SetPause(bool paused);
};

}  // namespace lb
