#include "engine/audio/encoded_audio.h"

#ifdef LB_HAVE_SOXR
#include <soxr.h>
#else
#include <samplerate.h>
#endif
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace lb {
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

SNDFILE* OpenMemory(MemoryFile& file, SF_INFO& info) {
  static SF_VIRTUAL_IO io{VLength, VSeek, VRead, VWrite, VTell};
  info = {};
  return sf_open_virtual(&io, SFM_READ, &info, &file);
}

constexpr int kReadFrames = EncodedAudio::kBlockFrames;

uint64_t HashBlock(const float* s, size_t n) {
  uint64_t h = 1469598103934665603ull;
  bool silent = true;
  for (size_t i = 0; i < n; ++i) {
    uint32_t bits;
    std::memcpy(&bits, s + i, sizeof bits);
    silent = silent && (bits & 0x7fffffffu) == 0;
    h = (h ^ bits) * 1099511628211ull;
  }
  return silent ? 0 : (h | 1);
}

// Reads whole blocks (a codec may hand out fewer frames than asked before its end).
int64_t ReadBlock(SNDFILE* sf, float* out, int channels) {
  int64_t got = 0;
  while (got < kReadFrames) {
    const sf_count_t n = sf_readf_float(sf, out + got * channels, kReadFrames - got);
    if (n <= 0) break;
    got += n;
  }
  return got;
}

}  // namespace

std::shared_ptr<const EncodedAudio> EncodedAudio::Open(std::span<const uint8_t> bytes, int rate, int64_t maxSamples,
                                                       std::string& error) {
  if (bytes.empty()) {
    error = "no data";
    return nullptr;
  }
  MemoryFile file{bytes, 0};
  SF_INFO info{};
  SNDFILE* sf = OpenMemory(file, info);
  if (!sf) {
    error = sf_strerror(nullptr);
    return nullptr;
  }
  if (info.channels < 1 || info.channels > 64 || info.samplerate < 1) {
    sf_close(sf);
    error = "no usable audio channels or sample rate";
    return nullptr;
  }
  // The frame count in a header is a claim, not a fact (MP3 and some OGG files only
  // estimate it, a cut file overstates it): count what really decodes.
  auto a = std::make_shared<EncodedAudio>();
  std::vector<float> chunk(static_cast<size_t>(kReadFrames) * static_cast<size_t>(info.channels));
  int64_t frames = 0;
  for (;;) {
    const int64_t got = ReadBlock(sf, chunk.data(), info.channels);
    if (got <= 0) break;
    if (got == kReadFrames) a->blockHashes.push_back(HashBlock(chunk.data(), chunk.size()));
    frames += got;
    if (frames * info.channels > maxSamples) {
      sf_close(sf);
      error = "longer than twenty minutes of audio";
      return nullptr;
    }
    if (got < kReadFrames) break;
  }
  const int failed = sf_error(sf);
  if (failed != SF_ERR_NO_ERROR) error = sf_error_number(failed);
  sf_close(sf);
  if (failed != SF_ERR_NO_ERROR) return nullptr;
  if (frames == 0 && info.frames > 0) {
    error = "no samples could be decoded";
    return nullptr;
  }
  a->bytes.assign(bytes.begin(), bytes.end());
  a->channels = info.channels;
  a->fileRate = info.samplerate;
  a->fileFrames = frames;
  a->rate = rate > 0 ? rate : info.samplerate;
  a->frames = a->rate == a->fileRate ? frames : std::llround(static_cast<double>(frames) * a->rate / a->fileRate);
  error.clear();
  return a;
}

// The codec, and a resampler when the file's rate is not the playing rate; it keeps its
// state from one Read to the next, so a stream is resampled as one piece.
struct StreamDecoder::Impl {
  const EncodedAudio& a;
  MemoryFile file;
  SNDFILE* sf = nullptr;
  bool resample = false;
#ifdef LB_HAVE_SOXR
  soxr_t soxr = nullptr;
#else
  SRC_STATE* src = nullptr;
#endif
  std::vector<float> in;  // decoded file frames not yet resampled
  size_t inHead = 0, inLen = 0;
  bool inEnded = false, drained = false;

  explicit Impl(const EncodedAudio& audio) : a(audio), file{audio.bytes, 0} {
    SF_INFO info{};
    sf = OpenMemory(file, info);
    resample = a.fileRate != a.rate;
    if (!resample) return;
    in.resize(static_cast<size_t>(kReadFrames) * static_cast<size_t>(a.channels));
#ifdef LB_HAVE_SOXR
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
    soxr = soxr_create(a.fileRate, a.rate, static_cast<unsigned>(a.channels), nullptr, &io, &q, nullptr);
#else
    int err = 0;
    src = src_new(SRC_SINC_FASTEST, a.channels, &err);
#endif
  }
  ~Impl() {
#ifdef LB_HAVE_SOXR
    if (soxr) soxr_delete(soxr);
#else
    if (src) src_delete(src);
#endif
    if (sf) sf_close(sf);
  }

  // Back to the start of the file, for codecs that cannot seek.
  void Reopen() {
    if (sf) sf_close(sf);
    file.pos = 0;
    SF_INFO info{};
    sf = OpenMemory(file, info);
  }

  void Skip(int64_t frames) {
    std::vector<float> scratch(static_cast<size_t>(kReadFrames) * static_cast<size_t>(a.channels));
    while (sf && frames > 0) {
      const sf_count_t got = sf_readf_float(sf, scratch.data(), std::min<int64_t>(frames, kReadFrames));
      if (got <= 0) break;
      frames -= got;
    }
  }

  // The codec's own seek, to the start of a block before the target that is not silence,
  // checked by decoding that block; where it lands wrong, the file is decoded from its start.
  void SeekFile(int64_t fileFrame) {
    if (!sf) return;
    int64_t k = std::min<int64_t>(fileFrame / kReadFrames, static_cast<int64_t>(a.blockHashes.size())) - 1;
    for (int tries = 0; k >= 0 && a.blockHashes[static_cast<size_t>(k)] == 0 && tries < 256; ++tries) --k;
    if (fileFrame > 0 && k >= 0 && a.blockHashes[static_cast<size_t>(k)] != 0) {
      std::vector<float> block(static_cast<size_t>(kReadFrames) * static_cast<size_t>(a.channels));
      if (sf_seek(sf, k * kReadFrames, SEEK_SET) == k * kReadFrames && ReadBlock(sf, block.data(), a.channels) == kReadFrames &&
          HashBlock(block.data(), block.size()) == a.blockHashes[static_cast<size_t>(k)]) {
        Skip(fileFrame - (k + 1) * kReadFrames);
        return;
      }
    }
    Reopen();
    Skip(fileFrame);
  }

  void ResetResampler() {
    inHead = inLen = 0;
    inEnded = drained = false;
#ifdef LB_HAVE_SOXR
    if (soxr) soxr_clear(soxr);
#else
    if (src) src_reset(src);
#endif
  }

  // Answers how many frames it wrote; fewer than asked only at the end of the file.
  int64_t Produce(float* out, int64_t frames) {
    if (!sf) return 0;
    if (!resample) {
      const sf_count_t got = sf_readf_float(sf, out, frames);
      return got > 0 ? got : 0;
    }
    int64_t made = 0;
    const auto ch = static_cast<size_t>(a.channels);
    while (made < frames && !drained) {
      if (inLen == 0 && !inEnded) {
        const sf_count_t got = sf_readf_float(sf, in.data(), kReadFrames);
        inHead = 0;
        inLen = got > 0 ? static_cast<size_t>(got) : 0;
        inEnded = inLen == 0;
      }
      size_t used = 0, produced = 0;
      float* dst = out + static_cast<size_t>(made) * ch;
      const auto want = static_cast<size_t>(frames - made);
#ifdef LB_HAVE_SOXR
      if (!soxr) return made;
      // A null input tells soxr the file has ended, so it hands out what it still holds.
      soxr_process(soxr, inEnded ? nullptr : in.data() + inHead * ch, inLen, &used, dst, want, &produced);
#else
      if (!src) return made;
      SRC_DATA d{};
      d.data_in = in.data() + inHead * ch;
      d.input_frames = static_cast<long>(inLen);
      d.data_out = dst;
      d.output_frames = static_cast<long>(want);
      d.src_ratio = static_cast<double>(a.rate) / a.fileRate;
      d.end_of_input = inEnded ? 1 : 0;
      if (src_process(src, &d) != 0) return made;
      used = static_cast<size_t>(d.input_frames_used);
      produced = static_cast<size_t>(d.output_frames_gen);
#endif
      inHead += used;
      inLen -= used;
      made += static_cast<int64_t>(produced);
      if (inEnded && produced == 0) drained = true;
    }
    return made;
  }
};

StreamDecoder::StreamDecoder(std::shared_ptr<const EncodedAudio> audio)
    : audio_(std::move(audio)), impl_(std::make_unique<Impl>(*audio_)) {}

StreamDecoder::~StreamDecoder() = default;

void StreamDecoder::Seek(int64_t frame) {
  frame = std::clamp<int64_t>(frame, 0, audio_->frames);
  if (frame == pos_) return;
  pos_ = frame;
  if (!impl_->resample) {
    impl_->SeekFile(frame);
    return;
  }
  // Restart the resampler where its phase matches the one of a decode from the start (whole
  // blocks of fileRate/g input frames make rate/g output frames), early enough for its filter
  // to settle, then drop the frames before the target: a seek then sounds like playing on.
  const int64_t g = std::gcd<int64_t>(audio_->fileRate, audio_->rate);
  const int64_t inStep = audio_->fileRate / g, outStep = audio_->rate / g;
  const int64_t settle = (4096 + inStep - 1) / inStep;
  const int64_t block = std::max<int64_t>(0, frame / outStep - settle);
  impl_->SeekFile(block * inStep);
  impl_->ResetResampler();
  std::vector<float> scratch(static_cast<size_t>(kReadFrames) * static_cast<size_t>(audio_->channels));
  for (int64_t skip = frame - block * outStep; skip > 0;) {
    const int64_t n = std::min<int64_t>(skip, kReadFrames);
    if (impl_->Produce(scratch.data(), n) < n) break;
    skip -= n;
  }
}

void StreamDecoder::Read(float* out, int64_t frames) {
  const auto ch = static_cast<size_t>(audio_->channels);
  const int64_t real = std::clamp<int64_t>(audio_->frames - pos_, 0, frames);
  const int64_t got = real > 0 ? impl_->Produce(out, real) : 0;
  std::fill(out + static_cast<size_t>(got) * ch, out + static_cast<size_t>(frames) * ch, 0.0f);
  pos_ += frames;
  // Past the end the codec is left where it stopped; a Seek puts it right again.
  if (pos_ > audio_->frames) pos_ = audio_->frames;
}

void DecodedWindow::Cover(int64_t first, int64_t last) {
  first = std::max<int64_t>(first, 0);
  last = std::min(last, audio_->frames - 1);
  if (last < first) return;
  const auto ch = static_cast<size_t>(audio_->channels);
  // Decoding on through a short gap is cheaper than a codec seek; a jump back or far ahead seeks.
  if (first < start_ || first > end_ + audio_->rate) {
    buf_.clear();
    start_ = end_ = first;
  }
  if (first > start_) {
    const int64_t drop = std::min(first, end_) - start_;
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(drop) * ch));
    start_ += drop;
  }
  if (last >= end_) {
    const int64_t n = last + 1 - end_;
    if (decoder_.position() != end_) decoder_.Seek(end_);
    const size_t old = buf_.size();
    buf_.resize(old + static_cast<size_t>(n) * ch);
    decoder_.Read(buf_.data() + old, n);
    end_ = last + 1;
  }
  if (first > start_) {
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(first - start_) * ch));
    start_ = first;
  }
}

}  // namespace lb
