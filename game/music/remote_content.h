#pragma once
// The remote content host. Catalogue addresses are used unchanged when they carry a scheme;
// relative ones ("bgm/EN009.ogg") are resolved against the host's base URL, a setting:
// $LANEBEAT_CONTENT_URL, else the line in "<data folder>/content_url.txt", else the packaged
// remote folder ("<content folder>/remote/") as a file:// address, so a machine without a
// network plays every song through the same loaders, cache and checks.
#include <string>

namespace RemoteContent {

inline constexpr const char* kEnv = "LANEBEAT_CONTENT_URL";
inline constexpr const char* kSettingsFile = "content_url.txt";
inline constexpr const char* kRemoteFolder = "remote";

std::string BaseUrl();
// Where the base URL came from: "LANEBEAT_CONTENT_URL", "content_url.txt", "packaged" or "override".
std::string BaseUrlSource();
// Overrides the setting for this run (tests, --content-url); empty goes back to the setting.
void SetBaseUrl(const std::string& url);
std::string Resolve(const std::string& address);
// The base URL names files on this machine (the embedded default, or a file:// setting).
bool IsLocal();

}  // namespace RemoteContent
