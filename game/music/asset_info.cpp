/*
 * Decides for a song where its clip, cover and beat map come from. Clips and beat maps are looked
 * up by file name in the local tables, and a row that fits this installation's label gives a
 * packaged address. Otherwise the result holds the remote address and a cache path in the data
 * folder. Covers skip the tables and are treated as remote.
 */
#include "game/music/asset_info.h"

#include <algorithm>
#include <optional>

#include "engine/core/log.h"
#include "engine/net/web_request.h"
#include "engine/storage/persistent_data.h"
#include "game/tables/all_tables.h"

namespace {

using Tessel::TableTool::TableHelper;

bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r\n\v\f") == std::string::npos; }

bool Contains(const std::vector<std::string>& list, const std::string& v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// The packaged address of a row for this installation: rows packaged for other markets
// name the first market in their path, which stands for the installation's own.
std::string LocalAddress(const std::string& loadPath, const std::vector<std::string>& labels, const std::string& aaLabel) {
  std::string path = loadPath;
  // With labels EU and US, installation US and path "Clip/EU/a", the result is "Clip/US/a". A path
  // that already names the installation, or a row labelled All, stays as it is.
  if (!Contains(labels, "All") && path.find(aaLabel) == std::string::npos && !labels.empty()) {
    auto at = path.find(labels.front());
    if (at != std::string::npos) path.replace(at, labels.front().size(), aaLabel);
  }
  return path;
}

// The packaged address of a file a table row lists for this installation; none for a file
// the tables do not list or package for other markets only: it is downloaded.
template <class Row> std::optional<std::string> PackagedAddress(const Row* row, const std::string& aaLabel) {
  if (!row || !(Contains(row->AALabel, "All") || Contains(row->AALabel, aaLabel))) return std::nullopt;
  return LocalAddress(row->LoadPath, row->AALabel, aaLabel);
}

std::string CacheFile(const char* folder, const std::string& address, const std::string& id) {
  const std::string name = SafeFileName(address, id);
  // An unusable name gives an empty path, not the bare folder, so an empty CachePath means there
  // is nowhere to cache.
  return name.empty() ? std::string() : lb::PersistentDataPath() + "/" + folder + "/" + name;
}

}  // namespace

// Keeps the part after the last slash and drops the query or fragment: "songs/a.ogg?v=3" gives
// "a.ogg".
std::string SafeFileName(const std::string& address, const std::string& musicId) {
  std::string name = address.substr(address.find_last_of('/') + 1);
  name = name.substr(0, name.find_first_of("?#"));
  // The name is joined to a folder path, so anything that could step out of that folder is
  // refused.
  if (name.empty() || name == "." || name == ".." || name.find("..") != std::string::npos ||
      name.find('\\') != std::string::npos || name.find('\0') != std::string::npos || Blank(name)) {
    lb::Log::Error("{0}: the remote address \"{1}\" names no usable file; it cannot be cached", musicId, lb::RedactedUrl(address));
    return {};
  }
  return name;
}

// Only the address that AddressType selects is tested; the other may be blank.
bool MusicJsonInfo::UrlIsValid() const { return !Blank(AddressType == ::AddressType::Local ? LocalPath : HttpPath); }

MusicClipInfo MakeClipInfo(const MusicInfo& info, const std::string& aaLabel) {
  MusicClipInfo c;
  c.MusicId = info.musicId;
  const std::string file = info.musicFile.substr(info.musicFile.find_last_of('/') + 1);
  const auto& tables = TableHelper::AllTables();
  const auto* row = tables.localClip.Has("name", file) ? &tables.FindTableLocalClipByName(file) : nullptr;
  // A packaged clip wins over the download, and its HttpPath and CachePath are not filled in.
  if (auto local = PackagedAddress(row, aaLabel)) {
    c.AddressType = AddressType::Local;
    c.AddressablePath = *local;
    return c;
  }
  c.AddressType = AddressType::Http;
  c.HttpPath = info.musicFile;
  c.CachePath = CacheFile(MusicClipInfo::FOLDER_CACHE_COVER, info.musicFile, info.musicId);
  return c;
}

CoverInfo MakeCoverInfo(const MusicInfo& info) {
  CoverInfo c;
  c.MusicId = info.musicId;
  c.HttpPath = info.coverFile;
  c.CachePath = CacheFile(CoverInfo::FOLDER_CACHE_COVER, info.coverFile, info.musicId);
  return c;
}

MusicJsonInfo MakeJsonInfo(const MusicInfo& info, const std::string& aaLabel) {
  MusicJsonInfo j;
  j.MusicId = info.musicId;
  std::string file = info.json_vusk.substr(info.json_vusk.find_last_of('/') + 1);
  // Cuts at the first dot, so "maps/a.v2.txt" is looked up, and cached, as "a.json".
  file = file.substr(0, file.find('.')) + ".json";
  const auto& tables = TableHelper::AllTables();
  const auto* row = tables.localMusicJson.Has("name", file) ? &tables.FindTableLocalMusicJsonByName(file) : nullptr;
  if (auto local = PackagedAddress(row, aaLabel)) {
    j.AddressType = AddressType::Local;
    j.LocalPath = *local;
    return j;
  }
  j.AddressType = AddressType::Http;
  j.HttpPath = info.json_vusk;
  // SafeFileName serves only as a test here; the cached file takes the .json name made above.
  const std::string safe = SafeFileName(info.json_vusk, info.musicId).empty() ? std::string() : file;
  j.CachePath = safe.empty() ? std::string() : lb::PersistentDataPath() + "/" + MusicJsonInfo::FOLDER_CACHE_JSON + "/" + safe;
  return j;
}
