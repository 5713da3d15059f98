#pragma once
// The remote content host. Catalogue addresses are used unchanged when they carry a scheme;
// relative ones ("bgm/EN009.ogg") are resolved against the host's base URL, a setting:
// $LANEBEAT_CONTENT_URL, else the line in "<data folder>/content_url.txt", else loopback.
#include <string>

namespace RemoteContent {

inline constexpr const char* kDefaultBaseUrl = "http://127.0.0.1:8765/";
inline constexpr const char* kEnv = "LANEBEAT_CONTENT_URL";
inline constexpr const char* kSettingsFile = "content_url.txt";

std::string BaseUrl();
// Overrides the setting for this run (tests, --content-url); empty goes back to the setting.
void SetBaseUrl(const std::string& url);
std::string Resolve(const std::string& address);

}  // namespace RemoteContent
