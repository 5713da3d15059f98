/*
 * Decodes compressed clips ahead of playback on one background thread, which the first feed
 * starts. NewFeed sets a feed's start position and hands it to the streamer, whose loop asks each
 * feed in turn for one missing chunk; the mixer side claims finished chunks. The two sides meet in
 * the slot tags: a tag names the chunk its slot holds, carries a read bit while claimed, and is
 * negative while the slot is empty or being written.
 */
#include "engine/audio/stream_feed.h"

#include "engine/audio/audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace lb {
namespace {

std::atomic<int64_t> gWaits{0}, gUnderruns{0};

// One thread decodes for every feed, a chunk per feed per pass so no song starves another.
class Streamer {
public:
  ~Streamer() {
    {
      std::lock_guard lk(m_);
      stop_ = true;
    }
    cv_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  void Add(std::shared_ptr<StreamFeed> feed) {
    std::lock_guard lk(m_);
    feeds_.push_back(std::move(feed));
    kicked_ = true;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    cv_.notify_one();
  }

  void Kick() {
    std::lock_guard lk(m_);
    kicked_ = true;
    cv_.notify_one();
  }

private:
  void Run() {
    std::vector<std::shared_ptr<StreamFeed>> mine;
    std::unique_lock lk(m_);
    while (!stop_) {
      // A feed only the streamer still holds has no voice left to play it.
      std::erase_if(feeds_, [](const std::shared_ptr<StreamFeed>& f) { return f.use_count() == 1; });
      // The copy lets decoding run without the lock, so Add and Kick do not wait for it.
      mine = feeds_;
      // Cleared before unlocking, so a kick during the pass stays set and ends the wait below at
      // once.
      kicked_ = false;
      lk.unlock();
      bool worked = false;
      // FillOne stands first in the expression so that it runs for each feed even after another
      // has worked.
      for (auto& f : mine) worked = f->FillOne() || worked;
      // These copies must go before the next look at use_count, or no feed would ever count as
      // abandoned.
      mine.clear();
      lk.lock();
      // Idle: look again every few ms; the device mixes 10 ms at a time and the feeds hold
      // more than a second decoded ahead.
      if (!worked) cv_.wait_for(lk, std::chrono::milliseconds(4), [this] { return stop_ || kicked_; });
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::shared_ptr<StreamFeed>> feeds_;
  bool kicked_ = false, stop_ = false;
  std::thread thread_;
};

Streamer& TheStreamer() {
  static Streamer s;
  return s;
}

}  // namespace

StreamFeed::StreamFeed(std::shared_ptr<const EncodedAudio> audio, int64_t frames)
    : audio_(std::move(audio)), frames_(std::clamp<int64_t>(frames, 0, audio_->frames)) {
  data_ = std::make_unique<float[]>(SlotFloats() * kSlots);
  for (auto& t : tags_) t.store(kEmpty, std::memory_order_relaxed);
}

void StreamFeed::SetPlayhead(double frame, bool loop) {
  // Kept as a chunk index: frame 10000 becomes chunk 2.
  head_.store(static_cast<int64_t>(std::max(0.0, frame)) / kChunkFrames, std::memory_order_relaxed);
  loop_.store(loop, std::memory_order_relaxed);
}

int StreamFeed::Claim(int64_t chunk) {
  for (int i = 0; i < kSlots; ++i) {
    int64_t t = tags_[static_cast<size_t>(i)].load(std::memory_order_acquire);
    // The swap fails if the streamer took the slot for rewriting after the load.
    if (t == chunk && tags_[static_cast<size_t>(i)].compare_exchange_strong(t, chunk | kRead, std::memory_order_acq_rel))
      return i;
  }
  return -1;
}

bool StreamFeed::Present(int64_t chunk) const {
  for (const auto& t : tags_) {
    const int64_t v = t.load(std::memory_order_acquire);
    // A claimed slot still holds its chunk, so the read bit is masked off.
    if (v >= 0 && (v & ~kRead) == chunk) return true;
  }
  return false;
}

bool StreamFeed::Wanted(int64_t chunk, int64_t head, bool loop) const {
  int64_t d = chunk - head;
  // In a loop of 20 chunks with the head at 18, chunk 1 gives -17 + 20 = 3 and is kept.
  if (d < 0 && loop) d += Chunks();
  return d >= 0 && d < kLead;
}

bool StreamFeed::WaitFor(int64_t chunk) {
  gWaits.fetch_add(1, std::memory_order_relaxed);
  urgent_.store(chunk, std::memory_order_relaxed);
  waiters_.fetch_add(1, std::memory_order_acq_rel);
  audio_detail::KickStreamer();
  bool ok;
  {
    std::unique_lock lk(waitMutex_);
    ok = ready_.wait_for(lk, std::chrono::seconds(2), [&] { return Present(chunk); });
  }
  waiters_.fetch_sub(1, std::memory_order_acq_rel);
  urgent_.store(-1, std::memory_order_relaxed);
  return ok;
}

bool StreamFeed::FillOne() {
  const int64_t total = Chunks();
  if (total == 0) return false;
  const int64_t head = std::min(head_.load(std::memory_order_relaxed), total - 1);
  const bool loop = loop_.load(std::memory_order_relaxed);
  // A chunk someone waits for goes before the scan from the playhead.
  int64_t chunk = urgent_.load(std::memory_order_relaxed);
  if (chunk < 0 || chunk >= total || Present(chunk)) {
    chunk = -1;
    for (int64_t k = 0; k < std::min<int64_t>(kLead, total); ++k) {
      int64_t c = head + k;
      if (c >= total) {
        if (!loop) break;
        c -= total;
      }
      if (!Present(c)) {
        chunk = c;
        break;
      }
    }
  }
  if (chunk < 0) return false;
  // A free slot, or one holding a chunk the voice has left behind; never one being read.
  int victim = -1;
  for (int i = 0; i < kSlots && victim < 0; ++i) {
    int64_t t = tags_[static_cast<size_t>(i)].load(std::memory_order_acquire);
    if (t == kEmpty || (t >= 0 && (t & kRead) == 0 && !Wanted(t, head, loop)))
      if (tags_[static_cast<size_t>(i)].compare_exchange_strong(t, kWriting, std::memory_order_acq_rel)) victim = i;
  }
  if (victim < 0) return false;
  if (!decoder_) decoder_ = std::make_unique<StreamDecoder>(audio_);
  const int64_t first = chunk * kChunkFrames;
  // Consecutive chunks carry on from the decoder's position without a seek.
  if (decoder_->position() != first) decoder_->Seek(first);
  float* dst = data_.get() + static_cast<size_t>(victim) * SlotFloats();
  // With 10000 frames in the feed, chunk 2 starts at 8192 and has 1808 real frames.
  const int64_t real = std::min<int64_t>(kChunkFrames, frames_ - first);
  decoder_->Read(dst, real);
  // A clip cut shorter than its file ends in silence, not in what follows the cut.
  std::fill(dst + static_cast<size_t>(real) * static_cast<size_t>(channels()), dst + SlotFloats(), 0.0f);
  // Publishes the samples: a reader that acquires this tag sees the finished data.
  tags_[static_cast<size_t>(victim)].store(chunk, std::memory_order_release);
  if (waiters_.load(std::memory_order_acquire) > 0) {
    // Locking keeps the notification from falling between a waiter's check and its sleep.
    std::lock_guard lk(waitMutex_);
    ready_.notify_all();
  }
  return true;
}

namespace audio_detail {

std::shared_ptr<StreamFeed> NewFeed(std::shared_ptr<const EncodedAudio> audio, int64_t frames, double startFrame) {
  auto feed = std::make_shared<StreamFeed>(std::move(audio), frames);
  // Set before Add, so the first pass already decodes from startFrame.
  feed->SetPlayhead(startFrame, false);
  TheStreamer().Add(feed);
  return feed;
}

void KickStreamer() { TheStreamer().Kick(); }

void CountUnderrun() { gUnderruns.fetch_add(1, std::memory_order_relaxed); }

}  // namespace audio_detail

int64_t Audio::StreamWaits() { return gWaits.load(std::memory_order_relaxed); }
int64_t Audio::StreamUnderruns() { return gUnderruns.load(std::memory_order_relaxed); }

}  // namespace lb
