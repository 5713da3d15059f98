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
  std::function<void(lb::DownloadHandler&)> onSuccess = [this, id, source](lb::DownloadHandler& h) {
    Jsons.emplace(id, h.text());  // remote: adds
    RemoteCache::Keep(source, h.data());
  };
  PlexaWebLoader::Fail onFail = [this, id, source, fail](RequestResultState) {
    _loadingState.erase(id);
    RemoteCache::DropBrokenCache(source, id);
    if (fail) fail();
  };
  lb::Task<void> transfer = PlexaWebLoader::LoadAsync(source.url, onSuccess, onFail);
  co_await transfer;
}
