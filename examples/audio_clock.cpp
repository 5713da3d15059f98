// Audio with the sample clock: a clip made from samples plays on an audio source; the
// position the game reads is the mixer's sample count, advanced by the same clock as the
// frames, so a level timed on it never drifts from what is heard.
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"

int main() {
  // The simulated clock drives the null device: each frame mixes exactly 1/60 s of samples.
  lb::Engine engine(lb::EngineConfig{.simulated = true, .frameDt = 1.0 / 60.0});
  if (!lb::Audio::Init({.device = lb::AudioDeviceKind::Null})) return 1;
  const int rate = lb::Audio::OutputSampleRate();

  // Ten seconds of a 440 Hz tone, mono.
  std::vector<float> samples(static_cast<size_t>(rate) * 10);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = 0.4f * std::sin(2 * 3.14159265f * 440.f * static_cast<float>(i) / static_cast<float>(rate));
  lb::AudioClipPtr clip = lb::AudioClip::Create("EN001", static_cast<int>(samples.size()), 1, rate);
  clip->SetData(samples, 0);

  auto* music = lb::GameObject::Create("music")->AddComponent<lb::AudioSource>();
  music->SetClip(clip);
  music->Play();

  bool inStep = true;
  for (int second = 1; second <= 3; ++second) {
    engine.RunSeconds(1.0);
    // A level reads timeSamples (or time) to place its beats; after N seconds of frames the
    // source is exactly N * rate samples in.
    std::printf("after %d s of frames: %d samples, %.3f s of audio\n", second, music->timeSamples(), music->time());
    inStep = inStep && music->timeSamples() == second * rate;
  }
  // Paused, the clock stands still; a one-shot mixes over the music without moving it.
  music->Pause();
  engine.RunSeconds(0.5);
  const int paused = music->timeSamples();
  music->UnPause();
  music->PlayOneShot(clip, 0.5f);
  engine.RunSeconds(1.0);
  std::printf("paused at %d, then %d samples\n", paused, music->timeSamples());
  const bool resumed = music->timeSamples() == paused + rate;
  lb::Audio::Shutdown();
  return inStep && paused == 3 * rate && resumed ? 0 : 1;
}
