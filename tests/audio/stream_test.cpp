// Clips played from their compressed bytes must sound like the same clips decoded whole:
// through seeks (a revive rewinds the music), loop wraps, pitch changes, cuts, and on both
// the simulated clock and a real device thread.
#include "engine/audio/audio.h"
#include "engine/audio/audio_player.h"
#include "tests/audio/audio_test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using lb::Audio;
using lb::AudioClip;
using lb::AudioClipPtr;
using lb::AudioLoadType;
using lb::AudioPlayer;

constexpr double kFrame = 1.0 / 60.0;

void Frames(int n) {
  for (int i = 0; i < n; ++i) Audio::Advance(kFrame);
}

// Two tones, different on each side, so a wrong channel or a wrong offset shows.
std::vector<float> Chord(int rate, int frames) {
  auto a = lbtest::Sine(440.0, rate, frames, 2, 0.3f);
  auto b = lbtest::Sine(1234.5, rate, frames, 2, 0.2f);
  for (size_t i = 0; i < a.size(); ++i) a[i] += b[i] * (i % 2 ? -1.0f : 1.0f);
  return a;
}

struct Codec {
  const char* name;
  const char* ext;
  int format;
  int rate;
  float tolerance;  // between the streamed and the decoded play; 0: the same 16-bit samples
};

class AudioStreamed : public ::testing::TestWithParam<Codec> {
protected:
  void SetUp() override {
    ASSERT_TRUE(Audio::Init({}));
    const Codec c = GetParam();
    path_ = (lbtest::TempDir("stream") / (std::string("chord_") + c.name + "." + c.ext)).string();
    ASSERT_TRUE(lbtest::WriteSound(path_, c.format, Chord(c.rate, c.rate * 3), c.rate, 2));
    decoded_ = AudioClip::LoadFromFile(path_, {.loadType = AudioLoadType::DecompressOnLoad});
    streamed_ = AudioClip::LoadFromFile(path_, {.loadType = AudioLoadType::Streaming});
    ASSERT_TRUE(decoded_ && streamed_);
  }
  void TearDown() override { Audio::Shutdown(); }

  // A level's worth of what players do to the music, recorded.
  std::vector<float> Play(const AudioClipPtr& clip) {
    const std::string wav = path_ + ".rec.wav";
    EXPECT_TRUE(Audio::StartRecording(wav));
    AudioPlayer p;
    p.SetClip(clip);
    p.SetLoop(true);
    p.SetTime(1.0f);
    p.Play();
    Frames(40);
    p.SetTime(0.25f);  // rewound, as after a revive
    Frames(30);
    p.SetPitch(1.5f);
    Frames(50);  // runs over the end and wraps to the start
    p.SetPitch(1.0f);
    p.Pause();
    Frames(5);
    p.UnPause();
    Frames(20);
    EXPECT_TRUE(Audio::StopRecording());
    SF_INFO info;
    return lbtest::ReadSound(wav, info);
  }

  std::string path_;
  AudioClipPtr decoded_, streamed_;
};

TEST_P(AudioStreamed, SoundsLikeTheDecodedClip) {
  const Codec c = GetParam();
  EXPECT_TRUE(streamed_->streamed());
  EXPECT_FALSE(decoded_->streamed());
  EXPECT_EQ(streamed_->samples(), decoded_->samples());
  EXPECT_EQ(streamed_->frequency(), 48000);
  EXPECT_TRUE(streamed_->data()->samples.empty());  // only the file's bytes are held

  const auto a = Play(decoded_);
  const auto b = Play(streamed_);
  ASSERT_EQ(a.size(), b.size());
  float worst = 0, loudest = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    worst = std::max(worst, std::abs(a[i] - b[i]));
    loudest = std::max(loudest, std::abs(a[i]));
  }
  EXPECT_LE(worst, c.tolerance) << c.name;
  EXPECT_GT(loudest, 0.3f);  // it did play

  // Any stretch read back from the bytes matches the decoded samples.
  for (int offset : {0, 4095, 4096, 50000, decoded_->samples() - 300}) {
    std::vector<float> x(600), y(600);
    ASSERT_TRUE(decoded_->GetData(x, offset));
    ASSERT_TRUE(streamed_->GetData(y, offset));
    for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(x[i], y[i], c.tolerance + 1e-6f) << c.name << " at " << offset;
  }
  std::vector<float> past(600);
  EXPECT_FALSE(streamed_->GetData(past, streamed_->samples() - 100));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AudioStreamed,
    ::testing::Values(Codec{"wav", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 0.0f},
                      Codec{"flac", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 0.0f},
                      Codec{"ogg", "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 1e-3f},
                      Codec{"mp3", "mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 48000, 1e-3f},
                      Codec{"wav44k", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1e-3f}),
    [](const auto& info) { return std::string(info.param.name); });

std::vector<uint8_t> ReadBytes(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(AudioStreaming, LongClipsStreamShortOnesAndCutsShareTheBytes) {
  ASSERT_TRUE(Audio::Init({}));
  const auto dir = lbtest::TempDir("stream");
  const std::string song = (dir / "song.wav").string(), click = (dir / "click.wav").string();
  ASSERT_TRUE(lbtest::WriteSound(song, SF_FORMAT_WAV | SF_FORMAT_PCM_16, Chord(48000, 48000 * 11), 48000, 2));
  ASSERT_TRUE(lbtest::WriteSound(click, SF_FORMAT_WAV | SF_FORMAT_PCM_16, Chord(48000, 4800), 48000, 2));
  std::string error;
  const auto bytes = ReadBytes(song);
  auto long1 = AudioClip::Decode("EN001", bytes, {}, error);
  auto short1 = AudioClip::LoadFromFile(click);
  ASSERT_TRUE(long1 && short1);
  EXPECT_TRUE(long1->streamed());
  EXPECT_EQ(long1->data()->encoded->bytes.size(), bytes.size());
  EXPECT_FALSE(short1->streamed());

  // The sound manager cuts the first songs short: the cut plays its first seconds, then ends.
  auto cut = long1->Cut(48000 * 2);
  EXPECT_EQ(cut->name(), "EN001");
  EXPECT_EQ(cut->samples(), 48000 * 2);
  EXPECT_EQ(cut->data()->encoded, long1->data()->encoded);
  EXPECT_EQ(short1->Cut(100)->samples(), 100);
  const std::string wav = (dir / "cut.wav").string();
  ASSERT_TRUE(Audio::StartRecording(wav));
  AudioPlayer p;
  p.SetClip(cut);
  p.Play();
  Frames(150);
  EXPECT_FALSE(p.isPlaying());
  ASSERT_TRUE(Audio::StopRecording());
  SF_INFO info;
  auto s = lbtest::ReadSound(wav, info);
  std::vector<float> head(static_cast<size_t>(48000 * 2 * 2));
  ASSERT_TRUE(long1->GetData(head, 0));
  for (int i : {0, 1000, 95999}) EXPECT_NEAR(s[static_cast<size_t>(2 * i)], head[static_cast<size_t>(2 * i)], 1.0 / 32768) << i;
  for (int i = 96000; i < 120000; i += 500) EXPECT_EQ(s[static_cast<size_t>(2 * i)], 0.0f) << i;

  // Writing samples into a streamed clip turns it into a PCM one that holds them.
  ASSERT_TRUE(cut->SetData(std::vector<float>(200, 0.25f), 10));
  EXPECT_FALSE(cut->streamed());
  std::vector<float> back(200);
  ASSERT_TRUE(cut->GetData(back, 10));
  EXPECT_EQ(back, std::vector<float>(200, 0.25f));
  EXPECT_EQ(cut->samples(), 48000 * 2);

  // A long file cut short is still an error at load, not a gap later.
  auto broken = bytes;
  broken.resize(bytes.size() / 2);
  broken.insert(broken.end(), 3000, 0xff);
  auto half = AudioClip::Decode("half", broken, {}, error);
  EXPECT_TRUE(!half || half->samples() < 48000 * 6);
  Audio::Shutdown();
}

TEST(AudioStreaming, ASpectrumReadsAStreamedClip) {
  ASSERT_TRUE(Audio::Init({}));
  const std::string path = (lbtest::TempDir("stream") / "tone.flac").string();
  // 64 bins of 375 Hz each: 6000 Hz peaks in bin 16.
  auto tone = lbtest::Sine(6000.0, 48000, 48000 * 3, 2, 0.8f);
  ASSERT_TRUE(lbtest::WriteSound(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, tone, 48000, 2));
  auto clip = AudioClip::LoadFromFile(path, {.loadType = AudioLoadType::Streaming});
  ASSERT_TRUE(clip && clip->streamed());
  AudioPlayer p;
  p.SetClip(clip);
  p.Play();
  std::vector<float> spec(64);
  for (int f = 0; f < 90; f += 30) {
    Frames(30);
    p.GetSpectrumData(spec, 0, lb::FFTWindow::BlackmanHarris);
    EXPECT_EQ(std::max_element(spec.begin(), spec.end()) - spec.begin(), 16) << f;
    EXPECT_NEAR(spec[16], 0.8f, 0.08f);
  }
  p.SetTime(0.5f);  // a jump back reads the new place
  Frames(10);
  p.GetSpectrumData(spec, 1, lb::FFTWindow::BlackmanHarris);
  EXPECT_NEAR(spec[16], 0.8f, 0.08f);
  Audio::Shutdown();
}

// On the device the audio thread mixes on its own; it never waits for the decoder, and a
// healthy machine keeps ahead of it.
TEST(AudioStreaming, TheDeviceThreadPlaysAStreamedClip) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(Audio::Init({.device = lb::AudioDeviceKind::Sdl}));
  const std::string path = (lbtest::TempDir("stream") / "dev.ogg").string();
  ASSERT_TRUE(lbtest::WriteSound(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, Chord(48000, 48000 * 2), 48000, 2));
  auto clip = AudioClip::LoadFromFile(path, {.loadType = AudioLoadType::Streaming});
  ASSERT_TRUE(clip);
  AudioPlayer p;
  p.SetClip(clip);
  p.SetLoop(true);
  p.Play();
  int last = 0, seeks = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (seeks < 4 && std::chrono::steady_clock::now() < deadline) {
    Audio::Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (p.timeSamples() > last + 9000) {
      p.SetTimeSamples(10000 + 15000 * seeks++);
      last = p.timeSamples();
    }
  }
  EXPECT_EQ(seeks, 4);
  EXPECT_TRUE(p.isPlaying());
  p.Stop();
  Audio::Shutdown();
}

}  // namespace
