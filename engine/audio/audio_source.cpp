/*
 * Ties a player to the active and enabled state of a component. Play() and PlayOneShot() check
 * that state first and log a warning instead of playing, while OnEnable() and OnDisable() start
 * and stop the player. The listener keeps nothing of its own: its calls go straight to the global
 * settings in Audio.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace lb {

AudioSource::AudioSource() = default;

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Log::Warning("Can not play a disabled audio source ({0})", gameObject() ? gameObject()->name() : std::string("?"));
    return;
  }
  player_.Play();
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
  if (!isActiveAndEnabled()) {
    Log::Warning("Can not play a disabled audio source ({0})", gameObject() ? gameObject()->name() : std::string("?"));
    return;
  }
  // The player drops a null clip silently, so the warning has to come from here.
  if (!clip) {
    Log::Warning("PlayOneShot was called with no clip ({0})", gameObject() ? gameObject()->name() : std::string("?"));
    return;
  }
  player_.PlayOneShot(clip, volumeScale);
}

void AudioSource::OnEnable() {
  if (playOnAwake_ && player_.clip()) player_.Play();
}

// A disabled source falls silent, as switching a sound setting off expects.
void AudioSource::OnDisable() { player_.Stop(); }

float AudioListener::volume() { return Audio::MasterVolume(); }
void AudioListener::SetVolume(float v) { Audio::SetMasterVolume(v); }
bool AudioListener::pause() { return Audio::Paused(); }
void AudioListener::SetPause(bool paused) { Audio::SetPause(paused); }

}  // namespace lb
