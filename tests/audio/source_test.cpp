/*
 * Runs audio sources as components inside a simulated engine and checks them against its clock.
 * RunFrames and RunSeconds move the game in steps of 1/60 s, and the sound moves with them, 800
 * samples a step, so positions can be compared exactly. The last test records the output while a
 * coroutine starts the clip, then looks for the first sounding frame in the file.
 */
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "tests/audio/audio_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace lb;

AudioClipPtr Tone(const char* name, double seconds) {
  const int frames = static_cast<int>(seconds * 48000);
  auto clip = AudioClip::Create(name, frames, 2, 48000);
  clip->SetData(lbtest::Sine(440, 48000, frames, 2, 0.5f), 0);
  return clip;
}

class AudioSourceTest : public ::testing::Test {
protected:
  // engine_ is a member, so it exists before Audio::Init runs and is destroyed only after the
  // destructor has shut the audio down.
  AudioSourceTest() : engine_(EngineConfig{.simulated = true, .frameDt = 1.0 / 60.0}) { Audio::Init({}); }
  ~AudioSourceTest() override { Audio::Shutdown(); }
  Engine engine_;
};

TEST_F(AudioSourceTest, PositionFollowsTheSimulatedClockExactly) {
  auto* src = GameObject::Create("music")->AddComponent<AudioSource>();
  src->SetClip(Tone("EN001", 120));
  src->Play();
  engine_.RunSeconds(1.0);
  EXPECT_EQ(src->timeSamples(), 48000);
  // With the first 60 this makes 3600 steps of 800 samples, 2880000 in all; the 120 s clip is only
  // half played.
  engine_.RunFrames(60 * 59);
  // A minute of frames: not one sample gained or lost against the level clock.
  EXPECT_EQ(src->timeSamples(), 48000 * 60);
  EXPECT_FLOAT_EQ(src->time(), 60.0f);
}

TEST_F(AudioSourceTest, DisabledSourcesAreSilentAndRefusePlay) {
  auto* go = GameObject::Create("music");
  auto* src = go->AddComponent<AudioSource>();
  src->SetClip(Tone("EN001", 10));
  src->Play();
  engine_.RunFrames(5);
  src->SetEnabled(false);
  EXPECT_FALSE(src->isPlaying());
  LogCapture log;
  src->Play();
  src->PlayOneShot(src->clip());
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(log.Count("Can not play a disabled audio source (music)"), 2u);
  // Enabled again, playOnAwake starts the clip from its start.
  src->SetEnabled(true);
  EXPECT_TRUE(src->isPlaying());
  // The source had reached sample 4000 when it was disabled, so 0 here means a restart, not a
  // resume.
  EXPECT_EQ(src->timeSamples(), 0);
}

TEST_F(AudioSourceTest, EffectPlayersDoNotPlayOnCreation) {
  auto* parent = GameObject::Create("effSouce");
  auto* fx = parent->AddComponent<AudioSource>();
  fx->SetPlayOnAwake(false);
  fx->SetClip(Tone("click", 0.1));
  // Switching the object off and on gives playOnAwake its chance to start the clip.
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_FALSE(fx->isPlaying());
}

Routine PlayAfter(AudioSource* src, float seconds, double* playedAt) {
  co_await WaitForSeconds{seconds};
  *playedAt = Time::timeAsDouble();
  src->Play();
}

TEST_F(AudioSourceTest, HeadlessRecordingHoldsThePlayInTime) {
  const auto path = (lbtest::TempDir("source") / "run.wav").string();
  ASSERT_TRUE(Audio::StartRecording(path));
  auto* src = GameObject::Create("music")->AddComponent<AudioSource>();
  src->SetPlayOnAwake(false);
  auto clip = Tone("EN001", 1.0);
  src->SetClip(clip);
  // Stays -1 if the routine never runs, which the check against 0.49 then catches.
  double playedAt = -1;
  src->StartCoroutine(PlayAfter(src, 0.5f, &playedAt));
  engine_.RunSeconds(2.0);
  ASSERT_TRUE(Audio::StopRecording());
  SF_INFO info;
  auto wav = lbtest::ReadSound(path, info);
  ASSERT_EQ(info.frames, 2 * 48000);
  ASSERT_GT(playedAt, 0.49);
  // The first sample sounds exactly where the game clock stood when Play was called.
  const auto start = static_cast<size_t>(std::llround(playedAt * 48000));
  // The tone's left side starts at exactly 0, but its right side is half a radian ahead and starts
  // near 0.24, so testing both sides finds the true first frame.
  size_t first = 0;
  while (first < wav.size() / 2 && wav[2 * first] == 0.0f && wav[2 * first + 1] == 0.0f) ++first;
  EXPECT_EQ(first, start);
  std::vector<float> expect(2 * 48000);
  clip->GetData(expect, 0);
  for (size_t i : {0ul, 1ul, 777ul, 20000ul, 47999ul}) {
    EXPECT_NEAR(wav[2 * (start + i)], expect[2 * i], 1.0 / 16384) << i;
    EXPECT_NEAR(wav[2 * (start + i) + 1], expect[2 * i + 1], 1.0 / 16384) << i;
  }
  EXPECT_EQ(wav[2 * (start + 48000)], 0.0f);  // and stops when the clip ends
}

}  // namespace
