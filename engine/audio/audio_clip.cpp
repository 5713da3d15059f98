#include "engine/audio/audio_clip.h"

#include "engine/audio/audio.h"
#include "engine/core/log.h"

#ifdef LB_HAVE_SOXR
#include <soxr.h>
#else
#include <samplerate.h>
#endif
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>

namespace lb {

AudioClip::AudioClip(std::string name, std::shared_ptr<AudioClipData> data)
    : name_(std::move(name)), data_(std::move(data)) {}

AudioClipPtr AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency) {
  if (lengthSamples < 0 || channels < 1 || frequency < 1) {
    Log::Error("AudioClip.Create: bad shape for \"{0}\" ({1} frames, {2} channels, {3} Hz)", name, lengthSamples, channels, frequency);
    return nullptr;
  }
  auto data = std::make_shared<AudioClipData>();
  data->channels = channels;
  data->frequency = frequency;
  data->samples.assign(static_cast<size_t>(lengthSamples) * static_cast<size_t>(channels), 0.0f);
  return std::make_shared<AudioClip>(std::move(name), std::move(data));
}

float AudioClip::length() const {
  return data_->frequency > 0 ? static_cast<float>(static_cast<double>(data_->frames()) / data_->frequency) : 0.0f;
}

bool AudioClip::GetData(std::span<float> out, int offsetSamples) const {
  const auto& s = data_->samples;
  const size_t start = static_cast<size_t>(offsetSamples) * static_cast<size_t>(data_->channels);
  if (offsetSamples < 0 || start > s.size() || out.size() > s.size() - start) return false;
  std::copy_n(s.begin() + static_cast<std::ptrdiff_t>(start), out.size(), out.begin());
  return true;
}

bool AudioClip::SetData(std::span<const float> in, int offsetSamples) {
  const auto& s = data_->samples;
  const size_t start = static_cast<size_t>(offsetSamples) * static_cast<size_t>(data_->channels);
  if (offsetSamples < 0 || start > s.size() || in.size() > s.size() - start) return false;
  if (data_.use_count() == 1) {
    // Nobody else holds these samples (every buffer is made non-const here): write in place.
    auto& own = const_cast<AudioClipData&>(*data_);
    std::copy(in.begin(), in.end(), own.samples.begin() + static_cast<std::ptrdiff_t>(start));
    return true;
  }
  // A player holds the buffer: it keeps what it has, and its next Play picks this one up.
  auto copy = std::make_shared<AudioClipData>(*data_);
  std::copy(in.begin(), in.end(), copy->samples.begin() + static_cast<std::ptrdiff_t>(start));
  data_ = std::move(copy);
  return true;
}

std::vector<float> ResamplePcm(const std::vector<float>& in, int channels, int fromRate, int toRate) {
  if (fromRate == toRate || in.empty()) return in;
  const double ratio = static_cast<double>(toRate) / fromRate;
  const size_t inFrames = in.size() / static_cast<size_t>(channels);
  const size_t outFrames = static_cast<size_t>(static_cast<double>(inFrames) * ratio + 1.0);
  std::vector<float> out(outFrames * static_cast<size_t>(channels));
#ifdef LB_HAVE_SOXR
  // soxr's high quality converter is transparent and about ten times faster than
  // libsamplerate's fastest sinc, which matters for a three-minute song at load.
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
  size_t done = 0;
  if (soxr_error_t err = soxr_oneshot(fromRate, toRate, static_cast<unsigned>(channels), in.data(), inFrames, nullptr,
                                      out.data(), outFrames, &done, &io, &q, nullptr)) {
    Log::Error("Audio resampling {0} Hz -> {1} Hz failed: {2}", fromRate, toRate, err);
    return in;
  }
  out.resize(done * static_cast<size_t>(channels));
#else
  SRC_DATA d{};
  d.data_in = in.data();
  d.input_frames = static_cast<long>(inFrames);
  d.data_out = out.data();
  d.output_frames = static_cast<long>(outFrames);
  d.src_ratio = ratio;
  if (int err = src_simple(&d, SRC_SINC_FASTEST, channels); err != 0) {
    Log::Error("Audio resampling {0} Hz -> {1} Hz failed: {2}", fromRate, toRate, src_strerror(err));
    return in;
  }
  out.resize(static_cast<size_t>(d.output_frames_gen) * static_cast<size_t>(channels));
#endif
  return out;
}

namespace {

struct MemoryFile {
  std::span<const uint8_t> bytes;
  sf_count_t pos = 0;
};

sf_count_t VLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }
sf_count_t VSeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : static_cast<sf_count_t>(f->bytes.size());
  f->pos = std::clamp<sf_count_t>(base + offset, 0, static_cast<sf_count_t>(f->bytes.size()));
  return f->pos;
}
sf_count_t VRead(void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const sf_count_t n = std::min<sf_count_t>(count, static_cast<sf_count_t>(f->bytes.size()) - f->pos);
  if (n <= 0) return 0;
  std::memcpy(ptr, f->bytes.data() + f->pos, static_cast<size_t>(n));
  f->pos += n;
  return n;
}
sf_count_t VWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

// Longest decode accepted: twenty minutes of stereo at 48 kHz. A song is a few minutes;
// a header (or a well-compressed silence) claiming more must not take the game's memory.
constexpr size_t kMaxSamples = size_t{20} * 60 * 48000 * 2;

std::shared_ptr<AudioClipData> ReadAll(SNDFILE* sf, const SF_INFO& info, size_t inputBytes, std::string& error) {
  if (info.channels < 1 || info.channels > 64 || info.samplerate < 1) {
    error = "no usable audio channels or sample rate";
    return nullptr;
  }
  auto data = std::make_shared<AudioClipData>();
  data->channels = info.channels;
  data->frequency = info.samplerate;
  // The frame count in a header is a claim, not a fact (MP3 and some OGG files only
  // estimate it): reserve no more than the input could plausibly hold, then read to the end.
  const size_t claimed = info.frames > 0 ? static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels) : 0;
  data->samples.reserve(std::min({claimed, inputBytes * 32, kMaxSamples}));
  std::vector<float> chunk(static_cast<size_t>(4096) * static_cast<size_t>(info.channels));
  for (;;) {
    const sf_count_t got = sf_readf_float(sf, chunk.data(), 4096);
    if (got <= 0) break;
    if (data->samples.size() + static_cast<size_t>(got * info.channels) > kMaxSamples) {
      error = "longer than twenty minutes of audio";
      return nullptr;
    }
    data->samples.insert(data->samples.end(), chunk.begin(), chunk.begin() + got * info.channels);
  }
  if (sf_error(sf) != SF_ERR_NO_ERROR) {
    error = sf_strerror(sf);
    return nullptr;
  }
  if (data->samples.empty() && info.frames > 0) {
    error = "no samples could be decoded";
    return nullptr;
  }
  return data;
}

AudioClipPtr Finish(std::string name, std::shared_ptr<AudioClipData> data, const AudioDecodeOptions& options) {
  const int target = options.targetFrequency < 0 ? Audio::OutputSampleRate() : options.targetFrequency;
  if (target > 0 && target != data->frequency) {
    data->samples = ResamplePcm(data->samples, data->channels, data->frequency, target);
    data->frequency = target;
  }
  return std::make_shared<AudioClip>(std::move(name), std::move(data));
}

std::string StemOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = file.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

}  // namespace

AudioClipPtr AudioClip::Decode(std::string name, std::span<const uint8_t> bytes, const AudioDecodeOptions& options, std::string& error) {
  if (bytes.empty()) {
    error = "no data";
    return nullptr;
  }
  MemoryFile file{bytes, 0};
  SF_VIRTUAL_IO io{VLength, VSeek, VRead, VWrite, VTell};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!sf) {
    error = sf_strerror(nullptr);
    return nullptr;
  }
  auto data = ReadAll(sf, info, bytes.size(), error);
  sf_close(sf);
  if (!data) return nullptr;
  error.clear();
  return Finish(std::move(name), std::move(data), options);
}

AudioClipPtr AudioClip::LoadFromMemory(std::string name, std::span<const uint8_t> bytes, const AudioDecodeOptions& options) {
  std::string error;
  auto clip = Decode(name, bytes, options, error);
  if (!clip) Log::Error("Audio clip \"{0}\" could not be decoded: {1}", name, error);
  return clip;
}

AudioClipPtr AudioClip::LoadFromFile(const std::string& path, const AudioDecodeOptions& options) {
  SF_INFO info{};
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  if (!sf) {
    Log::Error("Audio file \"{0}\" could not be opened: {1}", path, sf_strerror(nullptr));
    return nullptr;
  }
  std::string error;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  auto data = ReadAll(sf, info, ec ? 0 : static_cast<size_t>(size), error);
  sf_close(sf);
  if (!data) {
    Log::Error("Audio file \"{0}\" could not be decoded: {1}", path, error);
    return nullptr;
  }
  return Finish(StemOf(path), std::move(data), options);
}

}  // namespace lb
