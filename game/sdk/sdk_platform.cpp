/*
 * Answers the SDK layer's questions about the engine, the device and the packaged content. Nearly
 * every query first looks in one shared Overrides record and uses the replacement if it is set,
 * otherwise it asks the engine. FileExists has no replacement and looks at the disk directly.
 */
#include "game/sdk/sdk_platform.h"

#include "engine/content/resources.h"
#include "engine/core/application.h"
#include "engine/platform/device.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace Tandri::SdkPlatform {
namespace fs = std::filesystem;
namespace {

// Folder names come from this program, but keep them inside the content folder anyway.
bool IsSafeRelative(const std::string& path) { return lb::IsSafeRelativePath(path); }

}  // namespace

// One record for the whole process, handed out by reference, so a change stays in force until
// ClearTestOverrides. No lock guards it.
Overrides& TestOverrides() {
  static Overrides o;
  return o;
}
void ClearTestOverrides() { TestOverrides() = Overrides{}; }

std::optional<std::string> LoadResourceText(const std::string& path) {
  if (auto& f = TestOverrides().loadResourceText) return f(path);
  // Asked first, so a missing record is not reported twice (here and by the caller).
  if (!lb::Resources::ResolvePath(path, lb::Resources::TextExtensions())) return std::nullopt;
  return lb::Resources::LoadText(path);
}

bool IsAndroidPlayer() {
  // Tests whether a replacement is present, not its value, so an override of false is still an
  // answer.
  if (auto v = TestOverrides().androidPlayer) return *v;
  return lb::Application::platform() == lb::RuntimePlatform::Android;
}

bool IsIPhonePlayer() {
  if (auto v = TestOverrides().iPhonePlayer) return *v;
  return lb::Application::platform() == lb::RuntimePlatform::IPhonePlayer;
}

std::string PersistentDataPath() {
  if (auto& v = TestOverrides().persistentDataPath) return *v;
  return lb::Application::persistentDataPath();
}

bool FileExists(const std::string& path) {
  // With an error code, exists returns false instead of throwing, so a path that cannot be
  // examined counts as missing.
  std::error_code ec;
  return fs::exists(path, ec);
}

std::string DeviceUniqueIdentifier() {
  if (auto& v = TestOverrides().deviceUniqueIdentifier) return *v;
  return lb::Device::UniqueIdentifier();
}

lb::Vector2 ScreenSize() {
  if (auto v = TestOverrides().screenSize) return *v;
  return {static_cast<float>(lb::Screen::width()), static_cast<float>(lb::Screen::height())};
}

bool InternetReachable() {
  if (auto v = TestOverrides().internetReachable) return *v;
  return lb::Application::internetReachability() != lb::NetworkReachability::NotReachable;
}

void Quit() {
  if (auto& f = TestOverrides().quit) return f();
  lb::Application::Quit();
}

// Lists bare entry names, subfolders included, without descending into them. A refused or
// unreadable folder gives an empty list.
std::vector<std::string> PackagedAssetEntries(const std::string& folder) {
  if (auto& f = TestOverrides().packagedAssetEntries) return f(folder);
  std::vector<std::string> names;
  if (!IsSafeRelative(folder)) return names;
  std::error_code ec;
  fs::directory_iterator it(lb::Resources::ContentDir() / folder, ec), end;
  if (ec) return names;
  // Directory iteration has no defined order; the set gives callers the same sorted order each
  // time.
  std::set<std::string> sorted;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    sorted.insert(it->path().filename().string());
  }
  names.assign(sorted.begin(), sorted.end());
  return names;
}

}  // namespace Tandri::SdkPlatform
