#pragma once
// One HTTP GET per call with the matching download handler; the result reaches the caller
// on the main thread. No time-out of its own and no retry.
#include <functional>
#include <string>

#include "engine/net/web_request.h"
#include "game/music/asset_info.h"

class PlexaWebLoader {
public:
  using Fail = std::function<void(RequestResultState)>;
  static lb::Task<void> LoadAsyncAudioClip(std::string url, lb::AudioType audioType,
                                           std::function<void(lb::DownloadHandlerAudioClip&)> success, Fail fail);
  static lb::Task<void> LoadAsyncTexture(std::string url, std::function<void(lb::DownloadHandlerTexture&)> success, Fail fail);
  static lb::Task<void> LoadAsync(std::string url, std::function<void(lb::DownloadHandler&)> success, Fail fail);
};
