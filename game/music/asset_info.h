#pragma once
// Where each of a song's three assets comes from: packaged addressable content or the remote
// content host with a file cache on the device.
#include <string>

#include "game/music/music_info.h"

enum class AddressType { Http = 0, Local = 1 };
enum class RequestResultState { Success = 0, Error = 1 };
enum class ResultState { None = 0, Success = 1, Fail = 2 };

class MusicClipInfo {
public:
  static constexpr const char* FOLDER_CACHE_COVER = "Download/bgm";
  ::AddressType AddressType = ::AddressType::Http;
  std::string MusicId;
  std::string HttpPath;
  std::string CachePath;  // empty when the remote file name is unsafe
  std::string AddressablePath;
};

class CoverInfo {
public:
  static constexpr const char* FOLDER_CACHE_COVER = "Download/fm";
  ::AddressType AddressType = ::AddressType::Http;
  std::string MusicId;
  std::string HttpPath;
  std::string CachePath;
};

class MusicJsonInfo {
public:
  static constexpr const char* FOLDER_CACHE_JSON = "Download/json";
  std::string MusicId;
  ::AddressType AddressType = ::AddressType::Http;
  std::string HttpPath;
  std::string LocalPath;
  std::string CachePath;
  bool UrlIsValid() const;
};

// Descriptor construction for one admitted song, with the installation's content label.
MusicClipInfo MakeClipInfo(const MusicInfo& info, const std::string& aaLabel);
CoverInfo MakeCoverInfo(const MusicInfo& info);
MusicJsonInfo MakeJsonInfo(const MusicInfo& info, const std::string& aaLabel);

// The part of an address after its last "/", or empty (with a log line) when it is not a
// plain file name: it becomes a path in the cache folder.
std::string SafeFileName(const std::string& address, const std::string& musicId);
