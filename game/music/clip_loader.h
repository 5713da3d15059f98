#pragma once
// Loads songs' audio from packaged content or the content host, holds it by song id, and
// names every clip it hands out after its song.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/audio_clip.h"
#include "engine/content/addressables.h"
#include "engine/core/task.h"
#include "game/music/asset_info.h"
#include "game/music/cached_loader.h"

class ClipLoader {
public:
  using Success = std::function<void(lb::AudioClipPtr)>;
  using Success2 = std::function<void(lb::AudioClipPtr, float)>;
  using Fail = std::function<void()>;
  // Told each time a song's audio is handed out after a load (the catalogue's use times).
  using UseTime = std::function<void(const std::string& id, float realTime)>;

  explicit ClipLoader(UseTime onUse = {});
  ClipLoader(const ClipLoader&) = delete;
  ClipLoader& operator=(const ClipLoader&) = delete;

  lb::Task<void> LoadClipAsync(MusicClipInfo info, Success success = {}, Success2 success2 = {}, float time = 0, Fail fail = {});
  bool HasClip(const std::string& id) const;
  lb::AudioClipPtr GetClip(const std::string& id) const;
  void Release(const std::string& id);
  // Why the song's audio last failed to load, naming the address or file; empty when it has not.
  std::string Problem(const std::string& id) const { return cache_.Problem(id); }

  std::unordered_map<std::string, lb::AudioClipPtr> Clips;
  std::unordered_map<std::string, lb::Task<void>> _httpState;
  std::unordered_map<std::string, lb::AssetHandle> _localState;

private:
  void Hand(const std::string& id, const lb::AudioClipPtr& clip, const Success& s, const Success2& s2, float time, bool recordUse);
  UseTime onUse_;
  CachedLoader<lb::AudioClipPtr> cache_;
};
