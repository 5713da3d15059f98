#include "game/music/cover_loader.h"

#include "engine/core/log.h"
#include "game/music/asset_decoders.h"
#include "game/music/plexa_web_loader.h"
#include "game/music/remote_cache.h"

CoverLoader::CoverLoader() { MusicAssetDecoders::Install(); }

bool CoverLoader::HasTextures(const std::string& id) const {
  auto it = Textures.find(id);
  return it != Textures.end() && it->second != nullptr;
}

std::shared_ptr<lb::Texture2D> CoverLoader::GetTexture(const std::string& id) const {
  auto it = Textures.find(id);
  return it == Textures.end() ? nullptr : it->second;
}

void CoverLoader::LoadTextureAsync(CoverInfo info, Success success, Fail fail) { Load(std::move(info), std::move(success), std::move(fail)); }

lb::Task<void> CoverLoader::Load(CoverInfo info, Success success, Fail fail) {
  const std::string id = info.MusicId;
  const std::weak_ptr<bool> alive = alive_;
  if (HasTextures(id)) {
    if (success) success(GetTexture(id));
    co_return;
  }
  if (info.CachePath.empty()) {
    lb::Log::Error("{0}: the cover address \"{1}\" cannot be loaded", id, info.HttpPath);
    if (fail) fail();
    co_return;
  }
  if (!_httpLoaderState.count(id)) _httpLoaderState[id] = Download(info, fail);
  lb::Task<void> pending = _httpLoaderState[id];
  co_await pending;
  if (alive.expired()) co_return;
  auto it = _httpLoaderState.find(id);
  if (it != _httpLoaderState.end() && it->second.IsCompleted()) _httpLoaderState.erase(it);
  if (HasTextures(id) && success) success(GetTexture(id));
}

lb::Task<void> CoverLoader::Download(CoverInfo info, Fail fail) {
  const std::string id = info.MusicId;
  const RemoteSource source = RemoteCache::Pick(info.HttpPath, info.CachePath);
  const std::weak_ptr<bool> alive = alive_;
  std::function<void()> failed = [this, alive, id, source, fail] {
    RemoteCache::DropBrokenCache(source, id);
    if (alive.expired()) return;
    _httpLoaderState.erase(id);
    if (fail) fail();
  };
  // Named locals: temporaries inside a co_await expression are not reliably destroyed by GCC 12.
  std::function<void(lb::DownloadHandlerTexture&)> onSuccess = [this, alive, id, source, failed](lb::DownloadHandlerTexture& h) {
    auto texture = h.texture();
    if (!texture) {
      failed();
      return;
    }
    RemoteCache::Keep(source, h.data());
    if (alive.expired()) return;
    texture->name = id;
    Textures.emplace(id, texture);  // adds: a cover already held stays
  };
  PlexaWebLoader::Fail onFail = [failed](RequestResultState) { failed(); };
  lb::Task<void> transfer = PlexaWebLoader::LoadAsyncTexture(source.url, onSuccess, onFail);
  co_await transfer;
}
