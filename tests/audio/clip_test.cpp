/*
 * Decodes sound files in several formats and compares the samples with the signal that was
 * written, then tries damaged input and shortening a clip by copying. Where a real file is needed,
 * a sine is written with libsndfile into a per-process folder and loaded back by path or from its
 * bytes. Samples are interleaved floats, while clip lengths and offsets count frames, so buffers
 * are sized as frames times channels.
 */
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "tests/audio/audio_test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using lb::AudioClip;

// A file that cannot be opened gives an empty vector, not an error, because the iterator over a
// failed stream already equals the end iterator.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Largest absolute difference after lining b up with a (lossy codecs may add a short delay).
float BestAlignedError(const std::vector<float>& a, const std::vector<float>& b, int channels, int maxLag) {
  // The result is the smallest root-mean-square difference over all lags tried, not a peak value;
  // it starts huge so that the first lag replaces it.
  float best = 1e9f;
  const size_t frames = std::min(a.size(), b.size()) / channels;
  for (int lag = -maxLag; lag <= maxLag; ++lag) {
    double err = 0;
    size_t n = 0;
    // Leaving out 2000 frames at each end keeps codec edges out of the measure, and every seventh
    // frame is enough to compare. With 4000 frames or fewer nothing is compared and the result is
    // 0, so signals must be longer.
    for (size_t i = 2000; i + 2000 < frames; i += 7) {
      const long j = static_cast<long>(i) + lag;
      if (j < 0 || static_cast<size_t>(j) >= frames) continue;
      for (int c = 0; c < channels; ++c) {
        const float d = a[i * channels + c] - b[static_cast<size_t>(j) * channels + c];
        err += d * d;
        ++n;
      }
    }
    best = std::min(best, static_cast<float>(std::sqrt(err / std::max<size_t>(n, 1))));
  }
  return best;
}

struct Codec {
  const char* name;
  const char* ext;
  int format;
  float maxRmsError;  // lossless formats must come back (nearly) exactly
  // Frames of codec delay to search in either direction; it also widens the allowed clip length.
  int maxLag;
};

class AudioClipDecode : public ::testing::TestWithParam<Codec> {};

TEST_P(AudioClipDecode, FileAndBytesGiveTheWrittenSamples) {
  const Codec c = GetParam();
  const int rate = 48000, channels = 2, frames = rate * 2;
  auto signal = lbtest::Sine(441.0, rate, frames, channels);
  auto path = lbtest::TempDir("clip") / (std::string("tone.") + c.ext);
  ASSERT_TRUE(lbtest::WriteSound(path.string(), c.format, signal, rate, channels)) << sf_strerror(nullptr);

  auto fromFile = AudioClip::LoadFromFile(path.string());
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(fromFile->name(), "tone");
  EXPECT_EQ(fromFile->channels(), 2);
  EXPECT_EQ(fromFile->frequency(), 48000);
  // For mp3 this allows 2400 frames, but the next check is tighter: 0.03 s is 1440 frames.
  EXPECT_NEAR(fromFile->samples(), frames, c.maxLag + 1200);  // lossy frames pad the end
  EXPECT_NEAR(fromFile->length(), 2.0f, 0.03f);

  auto bytes = ReadBytes(path);
  auto fromBytes = AudioClip::LoadFromMemory("EN001", bytes);
  ASSERT_TRUE(fromBytes);
  EXPECT_EQ(fromBytes->name(), "EN001");
  ASSERT_EQ(fromBytes->samples(), fromFile->samples());

  std::vector<float> a(static_cast<size_t>(fromFile->samples()) * channels), b(a.size());
  ASSERT_TRUE(fromFile->GetData(a, 0));
  ASSERT_TRUE(fromBytes->GetData(b, 0));
  EXPECT_EQ(a, b);
  EXPECT_LT(BestAlignedError(signal, a, channels, c.maxLag), c.maxRmsError) << c.name;
}

// The limits follow the stored form: 16-bit FLAC rounds by up to about 3e-5, under its 1e-4, while
// float WAV keeps the values. Only mp3 gets a lag search.
INSTANTIATE_TEST_SUITE_P(Formats, AudioClipDecode,
                         ::testing::Values(Codec{"wav", "wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1e-6f, 0},
                                           Codec{"flac", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1e-4f, 0},
                                           Codec{"ogg", "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.02f, 0},
                                           Codec{"mp3", "mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0.03f, 1200}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioClipDecode, OtherRatesAreResampledToTheOutputRate) {
  const int rate = 44100, frames = rate;
  auto path = lbtest::TempDir("clip") / "r44.wav";
  ASSERT_TRUE(lbtest::WriteSound(path.string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, lbtest::Sine(1000.0, rate, frames, 1), rate, 1));
  auto clip = AudioClip::LoadFromFile(path.string());
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frequency(), 48000);
  EXPECT_NEAR(clip->samples(), 48000, 2);
  // The pitch must survive: a 1 kHz tone still crosses zero 2000 times a second.
  std::vector<float> s(static_cast<size_t>(clip->samples()));
  clip->GetData(s, 0);
  int crossings = 0;
  // Zero counts as positive, so a sample landing exactly on zero is not counted as two crossings.
  for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
  EXPECT_NEAR(crossings, 2000, 3);

  // A target of 0 keeps the file's own rate, so the count must match the written frames exactly.
  auto native = AudioClip::LoadFromFile(path.string(), {.targetFrequency = 0});
  ASSERT_TRUE(native);
  EXPECT_EQ(native->frequency(), 44100);
  EXPECT_EQ(native->samples(), frames);
}

TEST(AudioClipDecode, BadInputIsAnErrorNotACrash) {
  lb::LogCapture log;
  std::string error;
  std::vector<uint8_t> junk(5000, 0x5a);
  EXPECT_FALSE(AudioClip::Decode("junk", junk, {}, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(AudioClip::Decode("empty", {}, {}, error));
  // A WAV header with its data cut off mid-way decodes what is there.
  auto path = lbtest::TempDir("clip") / "cut.wav";
  ASSERT_TRUE(lbtest::WriteSound(path.string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, lbtest::Sine(440, 48000, 48000, 1), 48000, 1));
  auto bytes = ReadBytes(path);
  // About 96000 bytes of 16-bit mono data halve to about 48000, which is 24000 samples; the header
  // costs a few more, hence the margin.
  bytes.resize(bytes.size() / 2);
  auto half = AudioClip::Decode("half", bytes, {}, error);
  ASSERT_TRUE(half);
  EXPECT_NEAR(half->samples(), 24000, 100);
  // A FLAC header claiming billions of frames in 64 bytes must not reserve them.
  const std::vector<uint8_t> liar = {0x66, 0x4c, 0x61, 0x43, 0x00, 0x00, 0x00, 0x22, 0x10, 0x00, 0x10, 0x00, 0x00, 0x05, 0xc6, 0x00, 0x0d, 0xbd, 0x0b, 0xb8, 0x02, 0xf0, 0x77, 0x01, 0x00, 0x01, 0x76, 0x6f, 0x72, 0x62, 0xda, 0xad, 0x62, 0x96, 0xee, 0x4c, 0x41, 0x43, 0x20, 0x31, 0x2e, 0x34, 0x00, 0x00, 0xa7, 0x06, 0xb3, 0xfc, 0x73, 0x41, 0x6e, 0x78, 0x44, 0x61, 0x74, 0x61, 0xf6, 0xf7, 0xc6, 0xc8, 0x2e, 0xb9, 0xe2, 0x3b, 0x74, 0x88};
  auto small = AudioClip::Decode("liar", liar, {.targetFrequency = 0}, error);
  // A refusal or a short clip both pass; the null test must come first.
  EXPECT_TRUE(!small || small->samples() < 100000);
  EXPECT_FALSE(AudioClip::LoadFromFile("/nonexistent/x.ogg"));
  EXPECT_TRUE(log.Contains("/nonexistent/x.ogg"));
}

TEST(AudioClipCut, CutAClipToALength) {
  // What the sound manager does to cut a song: a new clip of the same shape, first samples copied.
  auto src = AudioClip::Create("EN001", 48000 * 4, 2, 48000);
  auto tone = lbtest::Sine(300, 48000, 48000 * 4, 2);
  ASSERT_TRUE(src->SetData(tone, 0));
  const int cutFrames = static_cast<int>(2.5f * src->frequency());
  auto cut = AudioClip::Create(src->name(), cutFrames, src->channels(), src->frequency());
  std::vector<float> buf(static_cast<size_t>(cutFrames) * 2);
  ASSERT_TRUE(src->GetData(buf, 0));
  ASSERT_TRUE(cut->SetData(buf, 0));
  EXPECT_EQ(cut->samples(), 120000);
  EXPECT_FLOAT_EQ(cut->length(), 2.5f);
  std::vector<float> back(buf.size());
  cut->GetData(back, 0);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), tone.begin()));

  // Ranges outside the clip are refused whole, nothing half-written.
  std::vector<float> big(10);
  // Ten floats are five stereo frames: an offset 2 frames before the end overruns by 3, while 5
  // frames before the end fits exactly.
  EXPECT_FALSE(cut->GetData(big, cutFrames - 2));
  EXPECT_FALSE(cut->SetData(big, cutFrames - 2));
  EXPECT_FALSE(cut->GetData(big, -1));
  EXPECT_TRUE(cut->SetData(big, cutFrames - 5));
  EXPECT_FALSE(AudioClip::Create("bad", 10, 0, 48000));
}

}  // namespace
