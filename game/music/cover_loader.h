#pragma once
// Loads song covers from the content host (with the file cache) and holds them by song id.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/content/addressables.h"
#include "engine/core/task.h"
#include "engine/render/texture.h"
#include "game/music/asset_info.h"
#include "game/music/cached_loader.h"

class CoverLoader {
public:
  using Success = std::function<void(std::shared_ptr<lb::Texture2D>)>;
  using Fail = std::function<void()>;

  CoverLoader();
  CoverLoader(const CoverLoader&) = delete;
  CoverLoader& operator=(const CoverLoader&) = delete;

  // Asynchronous; the callbacks report the result.
  void LoadTextureAsync(CoverInfo info, Success success = {}, Fail fail = {});
  bool HasTextures(const std::string& id) const;
  // The held texture, or null.
  std::shared_ptr<lb::Texture2D> GetTexture(const std::string& id) const;
  std::string Problem(const std::string& id) const { return cache_.Problem(id); }

  std::unordered_map<std::string, std::shared_ptr<lb::Texture2D>> Textures;
  std::unordered_map<std::string, lb::Task<void>> _httpLoaderState;
  std::unordered_map<std::string, lb::AssetHandle> _localLoaderState;

private:
  CachedLoader<std::shared_ptr<lb::Texture2D>> cache_;
};
