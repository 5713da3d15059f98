/*
 * Runs song audio through the shared cached loader and keeps the finished clips by song id. A
 * request for a held clip is answered at once; others go to the loader, whose result comes back
 * through Hand. Releasing a song clears its clip, its transfer and its packaged handle together.
 */
#include "game/music/clip_loader.h"

#include "engine/core/time.h"
#include "game/music/asset_decoders.h"

namespace {
lb::AudioClipPtr MakeClip(const std::string& id, std::span<const uint8_t> bytes, std::string& problem) {
  return MusicAssetDecoders::DecodeClip(id, bytes, problem);
}
constexpr AssetKind<lb::AudioClipPtr> kAudio{"audio", &DownloadLimits::audioBytes, &MakeClip, "audio", true};
}  // namespace

ClipLoader::ClipLoader(UseTime onUse) : onUse_(std::move(onUse)), cache_(kAudio, Clips, _httpState, &_localState) {
  MusicAssetDecoders::Install();
}

bool ClipLoader::HasClip(const std::string& id) const { return Clips.count(id) > 0; }

lb::AudioClipPtr ClipLoader::GetClip(const std::string& id) const {
  auto it = Clips.find(id);
  return it == Clips.end() ? nullptr : it->second;
}

void ClipLoader::Hand(const std::string& id, const lb::AudioClipPtr& clip, const Success& s, const Success2& s2, float time,
                      bool recordUse) {
  clip->SetName(id);
  if (s) s(clip);
  if (s2) s2(clip, time);
  if (recordUse && onUse_) onUse_(id, lb::Time::realtimeSinceStartup());
}

lb::Task<void> ClipLoader::LoadClipAsync(MusicClipInfo info, Success success, Success2 success2, float time, Fail fail) {
  const std::string id = info.MusicId;
  if (auto held = GetClip(id)) {
    // A held clip goes out without recording a use; a finished load records one.
    Hand(id, held, success, success2, time, false);
    return lb::Task<void>::Completed();
  }
  AssetSource src{id, info.AddressType, info.HttpPath, info.CachePath, info.AddressablePath};
  // The callback can capture this because Load drops it once the cache, a member of this loader,
  // is gone.
  return cache_.Load(std::move(src), [this, id, success, success2, time](const lb::AudioClipPtr& clip) {
    Hand(id, clip, success, success2, time, true);
  }, std::move(fail));
}

void ClipLoader::Release(const std::string& id) {
  _httpState.erase(id);
  // Load reuses a handle it finds here, so the entry must go before packaged audio can be read
  // again.
  auto local = _localState.find(id);
  if (local != _localState.end()) {
    lb::Addressables::Release(local->second);
    _localState.erase(local);
    Clips.erase(id);
  }
  Clips.erase(id);
}
