#include "game/music/clip_loader.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/music/asset_decoders.h"
#include "game/music/plexa_web_loader.h"
#include "game/music/remote_cache.h"

ClipLoader::ClipLoader(UseTime onUse) : onUse_(std::move(onUse)) { MusicAssetDecoders::Install(); }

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
  const std::weak_ptr<bool> alive = alive_;
  if (auto held = GetClip(id)) {
    Hand(id, held, success, success2, time, false);
    co_return;
  }
  if (info.AddressType == AddressType::Http) {
    if (info.CachePath.empty()) {
      lb::Log::Error("{0}: the audio address \"{1}\" cannot be loaded", id, info.HttpPath);
      if (fail) fail();
      co_return;
    }
    if (!_httpState.count(id)) _httpState[id] = Download(info, fail);
    lb::Task<void> pending = _httpState[id];
    co_await pending;
    if (alive.expired()) co_return;  // the catalogue went while the download ran: nothing to hand out
    auto it = _httpState.find(id);
    if (it != _httpState.end() && it->second.IsCompleted()) _httpState.erase(it);
    if (auto clip = GetClip(id)) Hand(id, clip, success, success2, time, true);
    co_return;
  }
  if (!_localState.count(id)) _localState[id] = lb::Addressables::LoadAsync(info.AddressablePath, "audio");
  lb::AssetHandle handle = _localState[id];
  co_await handle;
  if (alive.expired()) co_return;
  auto clip = handle.Result<lb::AudioClip>();
  if (!clip) co_return;  // a packaged load that yields nothing calls nothing
  Clips[id] = clip;
  Hand(id, clip, success, success2, time, true);
}

lb::Task<void> ClipLoader::Download(MusicClipInfo info, Fail fail) {
  const std::string id = info.MusicId;
  const RemoteSource source = RemoteCache::Pick(info.HttpPath, info.CachePath);
  // Callbacks and the transfer are named locals: temporaries inside a co_await expression
  // are not reliably destroyed by GCC 12.
  const std::weak_ptr<bool> alive = alive_;
  std::function<void(lb::DownloadHandlerAudioClip&)> onSuccess = [this, alive, id, source](lb::DownloadHandlerAudioClip& h) {
    // The downloaded file is worth keeping even when nobody is left to play it.
    RemoteCache::Keep(source, h.data());
    if (alive.expired()) return;
    auto clip = h.audioClip();
    clip->SetName(id);
    Clips[id] = clip;
  };
  PlexaWebLoader::Fail onFail = [this, alive, id, source, fail](RequestResultState) {
    RemoteCache::DropBrokenCache(source, id);
    if (alive.expired()) return;
    _httpState.erase(id);
    if (fail) fail();
  };
  lb::Task<void> transfer = PlexaWebLoader::LoadAsyncAudioClip(source.url, lb::AudioType::MPEG, onSuccess, onFail);
  co_await transfer;
}

void ClipLoader::Release(const std::string& id) {
  _httpState.erase(id);
  auto local = _localState.find(id);
  if (local != _localState.end()) {
    lb::Addressables::Release(local->second);
    _localState.erase(local);
    Clips.erase(id);
  }
  Clips.erase(id);
}
