#pragma once
// The few engine facts the SDK layer reads, gathered in one place so that channel code stays
// free of engine details. Tests replace single facts through Overrides.
#include "engine/core/math.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Tandri::SdkPlatform {

// Text of a packaged resource ("TandriForge_AppConfig"); nullopt when there is none.
std::optional<std::string> LoadResourceText(const std::string& path);
bool IsAndroidPlayer();
bool IsIPhonePlayer();
std::string PersistentDataPath();
bool FileExists(const std::string& path);
std::string DeviceUniqueIdentifier();
lb::Vector2 ScreenSize();
bool InternetReachable();
void Quit();
// Names of the entries of a folder of the packaged addressable content ("aa/Android").
std::vector<std::string> PackagedAssetEntries(const std::string& folder);

// Test replacements; an empty function means "ask the engine".
struct Overrides {
  std::function<std::optional<std::string>(const std::string&)> loadResourceText;
  std::optional<bool> androidPlayer;
  std::optional<bool> iPhonePlayer;
  std::optional<std::string> persistentDataPath;
  std::optional<std::string> deviceUniqueIdentifier;
  std::optional<lb::Vector2> screenSize;
  std::optional<bool> internetReachable;
  std::function<void()> quit;
  std::function<std::vector<std::string>(const std::string&)> packagedAssetEntries;
};
Overrides& TestOverrides();
void ClearTestOverrides();

}  // namespace Tandri::SdkPlatform
