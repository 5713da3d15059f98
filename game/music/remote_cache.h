#pragma once
// The part the three loaders share: where a remote asset is read from (its cache file when
// present, else the content host), and what happens to the cache file afterwards.
#include <cstdint>
#include <string>
#include <vector>

struct RemoteSource {
  std::string url;
  bool save = false;      // a download from the host, to be kept in the cache
  std::string cachePath;  // empty: the remote name is unsafe and nothing may be cached
};

namespace RemoteCache {

RemoteSource Pick(const std::string& httpPath, const std::string& cachePath);
// Keeps the downloaded bytes in the cache (in the background, renamed into place).
void Keep(const RemoteSource& source, const std::vector<uint8_t>& bytes);
// A cache file that could not be read or decoded is removed, so that the next request
// downloads the asset again instead of failing on the same file forever.
void DropBrokenCache(const RemoteSource& source, const std::string& musicId);
// Removes the temporary files of cache writes that a killed run left in the three cache
// folders (a write goes to "<file>.tmp-..." and is renamed into place). Answers the count.
int CleanLeftovers();

}  // namespace RemoteCache
