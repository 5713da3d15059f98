#pragma once
// Loads songs' beat maps (JSON text) from packaged content or the content host.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/content/addressables.h"
#include "engine/core/task.h"
#include "game/music/asset_info.h"
#include "game/music/cached_loader.h"

class MusicJsonLoader {
public:
  using Success = std::function<void(const std::string&)>;
  using Fail = std::function<void()>;

  MusicJsonLoader();
  MusicJsonLoader(const MusicJsonLoader&) = delete;
  MusicJsonLoader& operator=(const MusicJsonLoader&) = delete;

  // A descriptor of an address type other than Http or Local throws std::out_of_range.
  lb::Task<void> LoadJsonAsync(MusicJsonInfo info, Success success = {}, Fail fail = {});
  bool HasJson(const std::string& id) const;
  std::string GetJson(const std::string& id) const;
  std::string Problem(const std::string& id) const { return cache_.Problem(id); }

  std::unordered_map<std::string, std::string> Jsons;
  std::unordered_map<std::string, lb::Task<void>> _loadingState;
  std::unordered_map<std::string, lb::AssetHandle> _localState;

private:
  CachedLoader<std::string> cache_;
};
