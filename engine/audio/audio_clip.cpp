/*
 * Turns sound bytes into clips, and cuts, reads and edits them. Both loaders go through Decode,
 * which opens the bytes with a length limit and then either decodes them all to PCM or keeps them
 * compressed for streaming. Clips hold their data through a shared pointer to const, and players
 * may hold the same data. An edit therefore writes in place only when the clip is the sole owner,
 * and otherwise swaps in a new buffer.
 */
#include "engine/audio/audio_clip.h"

#include "engine/audio/audio.h"
#include "engine/core/log.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace lb {
namespace {

// Longest decode accepted: twenty minutes of stereo at 48 kHz. A song is a few minutes;
// a header (or a well-compressed silence) claiming more must not take the game's memory.
constexpr int64_t kMaxSamples = int64_t{20} * 60 * 48000 * 2;
// Largest sound file read: twenty minutes of 48 kHz stereo as float WAV is 460 MB.
constexpr uintmax_t kMaxFileBytes = uintmax_t{512} << 20;

// "songs/EN001.ogg" gives "EN001" and "a.b.ogg" gives "a.b". A name whose only dot comes first,
// such as ".ogg", is kept whole.
std::string StemOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = file.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

// Decodes from the start. The count is passed in because a cut clip wants fewer frames than its
// file has; resize zeroes the buffer, so a frame the decoder leaves unwritten is silent.
std::shared_ptr<AudioClipData> DecodeAll(const std::shared_ptr<const EncodedAudio>& audio, int64_t frames) {
  auto data = std::make_shared<AudioClipData>();
  data->channels = audio->channels;
  data->frequency = audio->rate;
  data->samples.resize(static_cast<size_t>(frames) * static_cast<size_t>(audio->channels));
  StreamDecoder decoder(audio);
  decoder.Read(data->samples.data(), frames);
  return data;
}

}  // namespace

// The data must not be null, since the accessors use it unchecked.
AudioClip::AudioClip(std::string name, std::shared_ptr<AudioClipData> data)
    : name_(std::move(name)), data_(std::move(data)) {}

AudioClipPtr AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency) {
  // A length of 0 is allowed and makes an empty clip.
  if (lengthSamples < 0 || channels < 1 || frequency < 1) {
    Log::Error("AudioClip.Create: bad shape for \"{0}\" ({1} frames, {2} channels, {3} Hz)", name, lengthSamples, channels, frequency);
    return nullptr;
  }
  auto data = std::make_shared<AudioClipData>();
  data->channels = channels;
  data->frequency = frequency;
  // Each factor is widened before the product, which could overflow an int for a long clip.
  data->samples.assign(static_cast<size_t>(lengthSamples) * static_cast<size_t>(channels), 0.0f);
  return std::make_shared<AudioClip>(std::move(name), std::move(data));
}

float AudioClip::length() const {
  // Divides as double and narrows last: 72000 frames at 48000 Hz are 1.5 s.
  return data_->frequency > 0 ? static_cast<float>(static_cast<double>(data_->frames()) / data_->frequency) : 0.0f;
}

AudioClipPtr AudioClip::Cut(int lengthSamples) const {
  // A negative length gives an empty clip, and one past the end gives the whole clip.
  const int64_t frames = std::clamp<int64_t>(lengthSamples, 0, data_->frames());
  auto data = std::make_shared<AudioClipData>();
  data->channels = data_->channels;
  data->frequency = data_->frequency;
  if (data_->encoded) {
    data->encoded = data_->encoded;
    // For a streamed clip the cut is only this number; the shared bytes still hold the full file.
    data->length = frames;
  } else {
    const auto n = static_cast<std::ptrdiff_t>(frames * data_->channels);
    data->samples.assign(data_->samples.begin(), data_->samples.begin() + n);
  }
  return std::make_shared<AudioClip>(name_, std::move(data));
}

bool AudioClip::GetData(std::span<float> out, int offsetSamples) const {
  const auto ch = static_cast<size_t>(data_->channels);
  const auto total = static_cast<size_t>(data_->frames()) * ch;
  const size_t start = static_cast<size_t>(offsetSamples) * ch;
  // The order matters. A negative offset makes start wrap to a huge value, so it is refused first,
  // and total - start is taken only once start is known to fit. In a stereo clip of 1000 frames,
  // offset 990 starts at 1980 of 2000 floats, so 20 floats fit and 21 do not.
  if (offsetSamples < 0 || start > total || out.size() > total - start) return false;
  if (data_->encoded) {
    // A decoder of its own, so reading does not move the position of a player on the same clip.
    StreamDecoder decoder(data_->encoded);
    decoder.Seek(offsetSamples);
    const int64_t frames = static_cast<int64_t>(out.size() / ch);
    decoder.Read(out.data(), frames);
    // Only whole frames are decoded. If out holds 7 floats of a stereo clip, 3 frames fill 6 of
    // them and the last is set to zero.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(frames) * ch), out.end(), 0.0f);
    return true;
  }
  std::copy_n(data_->samples.begin() + static_cast<std::ptrdiff_t>(start), out.size(), out.begin());
  return true;
}

bool AudioClip::SetData(std::span<const float> in, int offsetSamples) {
  const auto ch = static_cast<size_t>(data_->channels);
  const auto total = static_cast<size_t>(data_->frames()) * ch;
  const size_t start = static_cast<size_t>(offsetSamples) * ch;
  if (offsetSamples < 0 || start > total || in.size() > total - start) return false;
  if (data_->encoded) {
    // Uses the clip's own length, not the file's, so a cut stays cut and the range checked above
    // still fits the new buffer.
    auto pcm = DecodeAll(data_->encoded, data_->length);
    std::copy(in.begin(), in.end(), pcm->samples.begin() + static_cast<std::ptrdiff_t>(start));
    data_ = std::move(pcm);
    return true;
  }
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

AudioClipPtr AudioClip::Decode(std::string name, std::span<const uint8_t> bytes, const AudioDecodeOptions& options, std::string& error) {
  // Any negative rate means the output's; 0 is passed on unchanged.
  const int target = options.targetFrequency < 0 ? Audio::OutputSampleRate() : options.targetFrequency;
  auto audio = EncodedAudio::Open(bytes, target, kMaxSamples, error);
  if (!audio) return nullptr;
  // Auto decides by playing time: at 48000 Hz, 480000 frames are streamed and 479999 are decoded
  // now.
  const bool stream = options.loadType == AudioLoadType::Streaming ||
                      (options.loadType == AudioLoadType::Auto &&
                       static_cast<double>(audio->frames) >= kStreamSeconds * audio->rate);
  if (!stream) return std::make_shared<AudioClip>(std::move(name), DecodeAll(audio, audio->frames));
  auto data = std::make_shared<AudioClipData>();
  data->channels = audio->channels;
  data->frequency = audio->rate;
  data->length = audio->frames;
  // Moved last, because the lines above still read from audio.
  data->encoded = std::move(audio);
  return std::make_shared<AudioClip>(std::move(name), std::move(data));
}

AudioClipPtr AudioClip::LoadFromMemory(std::string name, std::span<const uint8_t> bytes, const AudioDecodeOptions& options) {
  std::string error;
  // The name is copied, not moved, because the log line below still needs it.
  auto clip = Decode(name, bytes, options, error);
  if (!clip) Log::Error("Audio clip \"{0}\" could not be decoded: {1}", name, error);
  return clip;
}

AudioClipPtr AudioClip::LoadFromFile(const std::string& path, const AudioDecodeOptions& options) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  if (ec || !in) {
    Log::Error("Audio file \"{0}\" could not be opened: {1}", path, ec ? ec.message() : "not readable");
    return nullptr;
  }
  // Tested before the buffer is allocated, so an oversized file costs no memory. A file of exactly
  // 512 MiB still passes.
  if (size > kMaxFileBytes) {
    Log::Error("Audio file \"{0}\" could not be opened: {1} bytes is larger than any sound the game plays", path, size);
    return nullptr;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Keeps only the bytes that were read, in case the file gave fewer than its size promised; the
  // zeroed tail must not reach the decoder.
  bytes.resize(static_cast<size_t>(in.gcount()));
  std::string error;
  auto clip = Decode(StemOf(path), bytes, options, error);
  if (!clip) Log::Error("Audio file \"{0}\" could not be decoded: {1}", path, error);
  return clip;
}

}  // namespace lb
