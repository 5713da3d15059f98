/*
 * Feeds clips with known samples through players and the mixer and checks both the reported
 * positions and the mixed sound. Time moves only when a test calls Audio::Advance, so each step
 * mixes a known number of frames and results can be given as exact counts. The position tests read
 * the player directly; the sound tests record the output to a WAV file, stop the recording and
 * read it back as interleaved stereo. A change made between two steps therefore takes effect at a
 * known frame.
 */
#include "engine/audio/audio.h"
#include "engine/audio/audio_player.h"
#include "engine/core/log.h"
#include "tests/audio/audio_test_util.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using lb::Audio;
using lb::AudioClip;
using lb::AudioClipPtr;
using lb::AudioPlayer;

constexpr double kFrame = 1.0 / 60.0;  // the simulated clock's frame step: 800 output frames

// A mono ramp clip: sample i holds i / frames, so a position can be read off the output.
AudioClipPtr Ramp(const char* name, int frames, int rate = 48000) {
  auto clip = AudioClip::Create(name, frames, 1, rate);
  std::vector<float> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) s[static_cast<size_t>(i)] = static_cast<float>(i) / frames;
  clip->SetData(s, 0);
  return clip;
}

// A flat clip makes the output level equal to the gain: 0.25 played at volume 0.5 reads 0.125.
AudioClipPtr Constant(const char* name, int frames, float value, int channels = 1) {
  auto clip = AudioClip::Create(name, frames, channels, 48000);
  clip->SetData(std::vector<float>(static_cast<size_t>(frames) * channels, value), 0);
  return clip;
}

// Players are locals of the test body, so they are destroyed before TearDown shuts the audio down.
class AudioMixer : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(Audio::Init({})); }
  void TearDown() override { Audio::Shutdown(); }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Audio::Advance(kFrame);
  }
};

// The expected position counts the clip's own samples: frames × 800 × pitch × clipRate / 48000. At
// clip rate 24000, 60 steps give 60 × 800 × 0.5 = 24000.
struct PitchCase {
  float pitch;
  int clipRate;
  int frames;
  int expected;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base
// beside the one from AudioMixer.
class AudioPosition : public AudioMixer, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(AudioPosition, AdvancesExactlyWithTheSimulatedClock) {
  const auto c = GetParam();
  AudioPlayer p;
  p.SetClip(Ramp("r", 48000 * 10, c.clipRate));
  p.SetPitch(c.pitch);
  p.Play();
  EXPECT_TRUE(p.isPlaying());
  EXPECT_EQ(p.timeSamples(), 0);
  Frames(c.frames);
  EXPECT_EQ(p.timeSamples(), c.expected);
  EXPECT_FLOAT_EQ(p.time(), static_cast<float>(c.expected) / c.clipRate);
}

INSTANTIATE_TEST_SUITE_P(Pitches, AudioPosition,
                         ::testing::Values(PitchCase{1.0f, 48000, 1, 800}, PitchCase{1.0f, 48000, 60, 48000},
                                           PitchCase{1.0f, 48000, 397, 317600}, PitchCase{0.5f, 48000, 60, 24000},
                                           PitchCase{2.0f, 48000, 30, 48000}, PitchCase{1.0f, 24000, 60, 24000},
                                           PitchCase{0.0f, 48000, 60, 0}));

// The part of a frame left over from each step must be carried on. 300 steps make 197280 frames;
// dropping the 0.6 each time would give 197100, and rounding up 197400.
TEST_F(AudioMixer, OddStepsLoseNoSamples) {
  AudioPlayer p;
  p.SetClip(Ramp("r", 48000 * 5));
  p.Play();
  const int64_t before = Audio::MixedFrames();
  for (int i = 0; i < 300; ++i) Audio::Advance(0.0137);  // 657.6 frames each
  EXPECT_EQ(Audio::MixedFrames() - before, std::llround(300 * 0.0137 * 48000));
  EXPECT_EQ(p.timeSamples(), Audio::MixedFrames() - before);
}

TEST_F(AudioMixer, PauseHoldsThePositionAndUnpauseGoesOn) {
  AudioPlayer p;
  p.SetClip(Ramp("r", 48000 * 10));
  p.Play();
  Frames(30);
  p.Pause();
  EXPECT_FALSE(p.isPlaying());
  EXPECT_TRUE(p.isPaused());
  Frames(30);
  EXPECT_EQ(p.timeSamples(), 24000);
  p.UnPause();
  EXPECT_TRUE(p.isPlaying());
  Frames(15);
  EXPECT_EQ(p.timeSamples(), 36000);
  // Play restarts; a time set while paused is where Play and UnPause go on from.
  p.Pause();
  p.SetTime(2.0f);
  EXPECT_FLOAT_EQ(p.time(), 2.0f);
  p.UnPause();
  Frames(60);
  EXPECT_FLOAT_EQ(p.time(), 3.0f);
  // Play on a clip that is already sounding starts it again from 0, so 60 steps later the time is
  // 1.0 and not 4.0.
  p.Play();
  Frames(60);
  EXPECT_FLOAT_EQ(p.time(), 1.0f);
}

TEST_F(AudioMixer, TimeWritesReadBackAtOnceAndSeekWhilePlaying) {
  AudioPlayer p;
  p.SetClip(Ramp("r", 48000 * 10));
  EXPECT_FALSE(p.isPlaying());
  p.SetTime(4.5f);
  EXPECT_FLOAT_EQ(p.time(), 4.5f);
  Frames(3);
  EXPECT_FLOAT_EQ(p.time(), 4.5f);  // stopped: stays put
  // A position set while stopped is kept by Play, unlike the position of a clip already playing.
  p.Play();
  EXPECT_FLOAT_EQ(p.time(), 4.5f);
  Frames(60);
  EXPECT_FLOAT_EQ(p.time(), 5.5f);
  p.SetTimeSamples(1000);
  EXPECT_EQ(p.timeSamples(), 1000);
  Frames(1);
  EXPECT_EQ(p.timeSamples(), 1800);
  p.SetTime(99.0f);  // past the end: clamped, the clip ends
  Frames(1);
  EXPECT_FALSE(p.isPlaying());
  EXPECT_EQ(p.timeSamples(), 0);
}

TEST_F(AudioMixer, NonLoopingClipEndsAndLoopingClipWraps) {
  AudioPlayer once, looped;
  once.SetClip(Ramp("a", 1000));
  looped.SetClip(Ramp("b", 1000));
  looped.SetLoop(true);
  once.Play();
  looped.Play();
  Frames(1);
  EXPECT_TRUE(once.isPlaying());
  EXPECT_EQ(once.timeSamples(), 800);
  Frames(1);
  EXPECT_FALSE(once.isPlaying());
  EXPECT_EQ(once.timeSamples(), 0);
  EXPECT_TRUE(looped.isPlaying());
  EXPECT_EQ(looped.timeSamples(), 600);  // 1600 mod 1000
  Frames(10);
  EXPECT_EQ(looped.timeSamples(), (800 * 12) % 1000);
}

TEST_F(AudioMixer, StopRewindsAndNoClipReadsZero) {
  AudioPlayer p;
  EXPECT_EQ(p.time(), 0.0f);
  p.Play();  // nothing to play
  EXPECT_FALSE(p.isPlaying());
  p.SetClip(Ramp("r", 48000));
  p.Play();
  Frames(10);
  p.Stop();
  EXPECT_FALSE(p.isPlaying());
  EXPECT_EQ(p.timeSamples(), 0);
  p.Play();
  Frames(1);
  p.SetClip(Ramp("s", 48000));  // a new clip stops the old one
  EXPECT_FALSE(p.isPlaying());
  EXPECT_EQ(p.timeSamples(), 0);
}

// Everything below listens to the output through the null device's recording.
class AudioRecorded : public AudioMixer {
protected:
  // The device must be up before recording can start, and recording starts before the test body,
  // so frame 0 of the file is the first frame the test mixes. The test's own name keeps the files
  // apart.
  void SetUp() override {
    AudioMixer::SetUp();
    path_ = (lbtest::TempDir("mix") / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".wav")).string();
    ASSERT_TRUE(Audio::StartRecording(path_));
  }
  // EXPECT is used because ASSERT cannot appear in a function that returns a value. The recording
  // is stopped first so that the file is complete when read.
  std::vector<float> Stop(SF_INFO& info) {
    EXPECT_TRUE(Audio::StopRecording());
    return lbtest::ReadSound(path_, info);
  }
  std::string path_;
};

TEST_F(AudioRecorded, RecordingHoldsWhatWasPlayedInTime) {
  AudioPlayer music;
  music.SetClip(Ramp("r", 48000 * 2));
  Frames(30);  // half a second of silence first
  music.Play();
  Frames(60);
  SF_INFO info;
  auto s = Stop(info);
  EXPECT_EQ(info.samplerate, 48000);
  EXPECT_EQ(info.channels, 2);
  ASSERT_EQ(info.frames, 90 * 800);
  // Frame f has its left sample at 2f and its right one at 2f + 1; 23999 is the last frame before
  // Play.
  EXPECT_EQ(s[2 * 23999], 0.0f);
  for (int i : {0, 1, 800, 12345, 47999}) {
    const float want = static_cast<float>(i) / 96000;
    EXPECT_NEAR(s[2 * (24000 + i)], want, 1.0 / 32768) << i;
    EXPECT_NEAR(s[2 * (24000 + i) + 1], want, 1.0 / 32768) << i;  // mono feeds both sides
  }
  // Reading a file that does not exist gives no samples, so this shows that no ".part" file with
  // sound is left beside the finished one.
  EXPECT_FALSE(lbtest::ReadSound(path_ + ".part", info).size());
}

// The first click covers frames 0 to 2000 and the second would cover 800 to 2800. Stop comes at
// 2400, so the silence at 2500 also shows that Stop cuts a one-shot already sounding, here with
// 400 frames to go.
TEST_F(AudioRecorded, OneShotsOverlapAndFollowVolumeAndStop) {
  AudioPlayer fx;
  fx.SetVolume(0.5f);
  auto click = Constant("click", 2000, 0.25f);
  fx.PlayOneShot(click, 1.0f);
  Frames(1);
  fx.PlayOneShot(click, 0.5f);  // second play starts while the first sounds
  Frames(2);
  fx.PlayOneShot(click, 1.0f);
  fx.PlayOneShot(click, 1.0f);
  fx.Stop();
  Frames(2);
  SF_INFO info;
  auto s = Stop(info);
  auto at = [&](int frame) { return s[static_cast<size_t>(2 * frame)]; };
  EXPECT_NEAR(at(100), 0.125f, 1e-4);            // first alone, volume 0.5
  EXPECT_NEAR(at(900), 0.125f + 0.0625f, 1e-4);  // both
  EXPECT_NEAR(at(2100), 0.0625f, 1e-4);          // first done
  EXPECT_NEAR(at(2900), 0.0f, 1e-4);             // second done
  EXPECT_NEAR(at(2500), 0.0f, 1e-4);             // the stopped ones never sounded
  EXPECT_NEAR(at(3900), 0.0f, 1e-4);
}

// The stages begin at frames 0, 800, 2400, 4000 and 5600. Each level after the first is read at
// least 1000 frames into its stage, when the gain ramps are over; at 7000 only a sounds, since b
// is still muted.
TEST_F(AudioRecorded, MuteListenerVolumeAndPauseShapeTheMix) {
  AudioPlayer a, b;
  a.SetClip(Constant("a", 48000 * 4, 0.2f, 2));
  b.SetClip(Constant("b", 48000 * 4, 0.3f));
  a.SetLoop(true);
  a.Play();
  b.Play();
  Frames(1);  // 0.5
  b.SetMute(true);
  Frames(2);  // 0.2, after the ramp
  Audio::SetMasterVolume(0.5f);
  Frames(2);  // 0.1
  Audio::SetPause(true);
  Frames(2);  // silence, positions held
  const int held = a.timeSamples();
  Audio::SetPause(false);
  Audio::SetMasterVolume(1.0f);
  Frames(2);
  SF_INFO info;
  auto s = Stop(info);
  auto at = [&](int frame) { return s[static_cast<size_t>(2 * frame)]; };
  EXPECT_NEAR(at(400), 0.5f, 1e-4);
  EXPECT_NEAR(at(2000), 0.2f, 1e-4);
  EXPECT_NEAR(at(3600), 0.1f, 1e-4);
  EXPECT_NEAR(at(5000), 0.0f, 1e-4);
  EXPECT_NEAR(at(7000), 0.2f, 1e-4);
  EXPECT_EQ(held, 5 * 800);
  EXPECT_EQ(a.timeSamples(), 7 * 800);
}

TEST_F(AudioRecorded, NewSamplesSoundFromTheNextPlay) {
  auto clip = Constant("c", 4000, 0.25f);
  AudioPlayer p;
  p.SetClip(clip);
  p.Play();
  Frames(1);
  clip->SetData(std::vector<float>(4000, 0.5f), 0);  // the voice keeps what it started with
  Frames(1);
  // Frames 800 to 1600 are mixed after SetData yet still read 0.25; this second Play begins at
  // 1600 and picks up 0.5.
  p.Play();
  Frames(1);
  SF_INFO info;
  auto s = Stop(info);
  EXPECT_NEAR(s[2 * 100], 0.25f, 1e-4);
  EXPECT_NEAR(s[2 * 900], 0.25f, 1e-4);
  EXPECT_NEAR(s[2 * 1700], 0.5f, 1e-4);
}

// A jingle at volume 2 over loud music: the master limiter keeps every recorded sample
// below full scale, then lets the music back up to its own level.
TEST_F(AudioRecorded, LimiterKeepsAJingleOverTheMusicBelowFullScale) {
  AudioPlayer music, fx;
  auto song = AudioClip::Create("song", 48000 * 4, 2, 48000);
  song->SetData(lbtest::Sine(220, 48000, 48000 * 4, 2, 0.8f), 0);
  auto jingle = AudioClip::Create("jingle", 24000, 1, 48000);
  jingle->SetData(lbtest::Sine(660, 48000, 24000, 1, 0.7f), 0);
  music.SetClip(song);
  music.Play();
  Frames(30);
  // Unlimited, the peaks could reach 0.8 + 2 × 0.7 = 2.2. The jingle starts at frame 24000 and
  // lasts 24000 frames.
  fx.PlayOneShot(jingle, 2.0f);
  Frames(120);
  SF_INFO info;
  auto s = Stop(info);
  ASSERT_EQ(info.frames, 150 * 800);
  auto peakIn = [&](int from, int to) {
    float m = 0;
    for (int i = 2 * from; i < 2 * to; ++i) m = std::max(m, std::abs(s[static_cast<size_t>(i)]));
    return m;
  };
  EXPECT_NEAR(peakIn(0, 24000), 0.8f, 1e-3);  // below the ceiling: untouched
  const float loud = peakIn(24000, 48000);
  EXPECT_LT(loud, 32767.0f / 32768.0f);
  EXPECT_GT(loud, 0.85f);  // turned down, not muted
  // Back to the music's own level once the jingle is over, to the last bit.
  const auto song0 = lbtest::Sine(220, 48000, 120000, 2, 0.8f);
  // Checking starts 60000 frames, or 1.25 s, after the jingle ends, which gives the limiter time
  // to let go.
  for (int i = 108000; i < 120000; i += 97) EXPECT_NEAR(s[static_cast<size_t>(2 * i)], song0[static_cast<size_t>(2 * i)], 1.5 / 32768) << i;
  // No run of flat-topped samples: the waveform was scaled, not clipped.
  int flat = 0;
  // Neighbouring left samples are compared. A sine may round to equal values at its crest, so a
  // few pairs are allowed, while clipping would give long runs.
  for (int i = 2 * 24000; i + 2 < 2 * 48000; i += 2)
    if (std::abs(s[static_cast<size_t>(i)]) > 0.85f && s[static_cast<size_t>(i)] == s[static_cast<size_t>(i + 2)]) ++flat;
  EXPECT_LT(flat, 20);
}

TEST_F(AudioMixer, RecordingNeedsAWritablePath) {
  lb::LogCapture log;
  EXPECT_FALSE(Audio::StartRecording("/nonexistent/dir/run.wav"));
  EXPECT_TRUE(log.Contains("/nonexistent/dir/run.wav"));
  EXPECT_FALSE(Audio::IsRecording());
}

struct ToneCase {
  int bins;
  int bin;
  int channel;
};

class AudioSpectrum : public AudioMixer, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(AudioSpectrum, ATonePeaksInItsBin) {
  const auto c = GetParam();
  // Bin k covers k × (24000 / bins) Hz; put the tone in the middle of bin c.bin.
  const double hz = (c.bin + 0.0) * 24000.0 / c.bins;
  auto clip = AudioClip::Create("tone", 48000, 2, 48000);
  auto tone = lbtest::Sine(hz, 48000, 48000, 2, 0.8f);
  if (c.channel == 1)
    for (size_t i = 0; i < tone.size(); i += 2) tone[i] = 0;  // only the right side sounds
  clip->SetData(tone, 0);
  AudioPlayer p;
  p.SetClip(clip);
  p.Play();
  Frames(20);
  std::vector<float> spec(static_cast<size_t>(c.bins));
  p.GetSpectrumData(spec, c.channel, lb::FFTWindow::BlackmanHarris);
  const auto peak = std::max_element(spec.begin(), spec.end()) - spec.begin();
  EXPECT_EQ(peak, c.bin);
  // The spectrum is scaled so that a tone's bin reads its amplitude, here 0.8 within a tenth.
  EXPECT_NEAR(spec[static_cast<size_t>(c.bin)], 0.8f, 0.08f);
  // Blackman-Harris keeps the energy out of bins more than a few away.
  for (int k = 0; k < c.bins; ++k) {
    if (std::abs(k - c.bin) > 4) {
      EXPECT_LT(spec[static_cast<size_t>(k)], 1e-3f) << k;
    }
  }
  if (c.channel == 1) {
    // The left side was zeroed, so any energy here would have leaked from the right channel.
    p.GetSpectrumData(spec, 0, lb::FFTWindow::BlackmanHarris);
    EXPECT_LT(*std::max_element(spec.begin(), spec.end()), 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Tones, AudioSpectrum,
                         ::testing::Values(ToneCase{64, 3, 0}, ToneCase{64, 20, 1}, ToneCase{1024, 100, 0}));

TEST_F(AudioMixer, SpectrumIsSilentWhenNotPlayingAndRefusesBadSizes) {
  AudioPlayer p;
  p.SetClip(Constant("c", 48000, 0.5f));
  // Filled with 1 so that the zeros must come from the call itself, not from the vector's start
  // values.
  std::vector<float> spec(64, 1.0f);
  p.GetSpectrumData(spec, 0, lb::FFTWindow::BlackmanHarris);
  EXPECT_EQ(*std::max_element(spec.begin(), spec.end()), 0.0f);
  lb::LogCapture log;
  std::vector<float> odd(100, 1.0f);
  p.Play();
  Frames(2);
  p.GetSpectrumData(odd, 0, lb::FFTWindow::BlackmanHarris);
  EXPECT_EQ(*std::max_element(odd.begin(), odd.end()), 0.0f);
  EXPECT_TRUE(log.Contains("power of two"));
}

}  // namespace
