#include "game/music/music_json_loader.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "game/music/plexa_web_loader.h"
#include "game/music/remote_cache.h"

bool MusicJsonLoader::HasJson(const std::string& id) const { return Jsons.count(id) > 0; }

std::string MusicJsonLoader::GetJson(const std::string& id) const {
  auto it = Jsons.find(id);
  return it == Jsons.end() ? std::string() : it->second;
}

lb::Task<void> MusicJsonLoader::LoadJsonAsync(MusicJsonInfo info, Success success, Fail fail) {
  const std::string id = info.MusicId;
  const std::weak_ptr<bool> alive = alive_;
  if (HasJson(id)) {
    if (success) success(GetJson(id));
    co_return;
  }
  if (info.AddressType == AddressType::Http) {
    if (info.CachePath.empty()) {
      lb::Log::Error("{0}: the beat-map address \"{1}\" cannot be loaded", id, info.HttpPath);
      if (fail) fail();
      co_return;
    }
    if (!_loadingState.count(id)) _loadingState[id] = Download(info, fail);
    lb::Task<void> pending = _loadingState[id];
    co_await pending;
    if (alive.expired()) co_return;
    auto it = _loadingState.find(id);
    if (it != _loadingState.end() && it->second.IsCompleted()) _loadingState.erase(it);
    if (HasJson(id) && success) success(GetJson(id));
    co_return;
  }
  if (info.AddressType != AddressType::Local)
    throw std::out_of_range(id + ": beat-map address type " + std::to_string(static_cast<int>(info.AddressType)));
  if (!_localState.count(id)) _localState[id] = lb::Addressables::LoadAsync(info.LocalPath, "text");
  lb::AssetHandle handle = _localState[id];
  co_await handle;
  if (alive.expired()) co_return;
  if (handle.Status() != lb::AsyncStatus::Succeeded) {
    if (fail) fail();
    co_return;
  }
  Jsons[id] = handle.Text();  // packaged: replaces
  if (success) success(Jsons[id]);
}

lb::Task<void> MusicJsonLoader::Download(MusicJsonInfo info, Fail fail) {
  const std::string id = info.MusicId;
  const RemoteSource source = RemoteCache::Pick(info.HttpPath, info.CachePath);
  // Named locals: temporaries inside a co_await expression are not reliably destroyed by GCC 12.
  const std::weak_ptr<bool> alive = alive_;
  std::function<void(lb::DownloadHandler&)> onSuccess = [this, alive, id, source](lb::DownloadHandler& h) {
    RemoteCache::Keep(source, h.data());
    if (!alive.expired()) Jsons.emplace(id, h.text());  // remote: adds
  };
  PlexaWebLoader::Fail onFail = [this, alive, id, source, fail](RequestResultState) {
    RemoteCache::DropBrokenCache(source, id);
    if (alive.expired()) return;
    _loadingState.erase(id);
    if (fail) fail();
  };
  lb::Task<void> transfer = PlexaWebLoader::LoadAsync(source.url, onSuccess, onFail);
  co_await transfer;
}
