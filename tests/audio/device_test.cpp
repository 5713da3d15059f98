#include "engine/audio/audio.h"
#include "engine/audio/audio_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using lb::Audio;

// The SDL device on SDL's dummy driver: the callback thread really mixes, and the game
// thread sees the position move forward without any frame step.
TEST(AudioSdlDevice, MixesOnTheAudioThreadWithKnownLatency) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(Audio::Init({.device = lb::AudioDeviceKind::Sdl}));
  EXPECT_EQ(Audio::Device(), lb::AudioDeviceKind::Sdl);
  EXPECT_EQ(Audio::OutputSampleRate(), 48000);
  EXPECT_GT(Audio::OutputLatency(), 0.0);
  EXPECT_LE(Audio::OutputLatency(), 2.0 * 512 / 48000 + 1e-9);

  auto clip = lb::AudioClip::Create("c", 48000 * 20, 2, 48000);
  lb::AudioPlayer p;
  p.SetClip(clip);
  p.Play();
  EXPECT_TRUE(p.isPlaying());
  const int64_t start = Audio::MixedFrames();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (p.timeSamples() < 2048 && std::chrono::steady_clock::now() < deadline) {
    Audio::Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(p.timeSamples(), 2048);
  EXPECT_GE(Audio::MixedFrames() - start, p.timeSamples());
  // The position is what has been mixed: whole device buffers.
  EXPECT_EQ(p.timeSamples() % 512, 0);
  p.Pause();
  EXPECT_FALSE(p.isPlaying());
  // Recording belongs to the null device.
  EXPECT_FALSE(Audio::StartRecording("/tmp/lanebeat_never.wav"));
  Audio::Shutdown();
  EXPECT_EQ(Audio::Device(), lb::AudioDeviceKind::Null);
  EXPECT_EQ(Audio::OutputLatency(), 0.0);
}

}  // namespace
