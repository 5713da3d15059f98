#include "game/music/remote_cache.h"

#include <filesystem>

#include "engine/core/log.h"
#include "engine/storage/persistent_data.h"
#include "game/music/asset_info.h"
#include "game/music/remote_content.h"
#include "game/music/static_utlis.h"

namespace RemoteCache {

RemoteSource Pick(const std::string& httpPath, const std::string& cachePath) {
  RemoteSource s;
  s.cachePath = cachePath;
  std::error_code ec;
  if (!cachePath.empty() && std::filesystem::is_regular_file(cachePath, ec)) {
    s.url = "file://" + cachePath;
    s.save = false;
  } else {
    s.url = RemoteContent::Resolve(httpPath);
    s.save = !cachePath.empty();
  }
  return s;
}

void Keep(const RemoteSource& source, const std::vector<uint8_t>& bytes) {
  if (!source.save || source.cachePath.empty()) return;
  StaticUtlis::WriteByteToFile(source.cachePath, bytes);
}

void DropBrokenCache(const RemoteSource& source, const std::string& musicId) {
  if (source.save || source.cachePath.empty()) return;
  std::error_code ec;
  if (std::filesystem::remove(source.cachePath, ec))
    lb::Log::Warning("{0}: the cached file {1} could not be used and was removed; it will be downloaded again", musicId,
                     source.cachePath);
}

int CleanLeftovers() {
  int removed = 0;
  for (const char* folder : {MusicClipInfo::FOLDER_CACHE_COVER, CoverInfo::FOLDER_CACHE_COVER, MusicJsonInfo::FOLDER_CACHE_JSON}) {
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(lb::PersistentDataPath()) / folder;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      if (entry.path().filename().string().find(".tmp-") == std::string::npos) continue;
      if (std::filesystem::remove(entry.path(), ec)) ++removed;
    }
  }
  if (removed > 0) lb::Log::Info("removed {0} unfinished cache files left by an earlier run", removed);
  return removed;
}

}  // namespace RemoteCache
