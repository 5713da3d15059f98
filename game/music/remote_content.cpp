#include "game/music/remote_content.h"

#include <cstdlib>
#include <filesystem>

#include "engine/content/resources.h"
#include "engine/storage/file_io.h"
#include "engine/storage/persistent_data.h"

namespace RemoteContent {
namespace {

std::string& Override() {
  static std::string url;
  return url;
}

std::string WithSlash(std::string url) {
  while (!url.empty() && (url.back() == '\n' || url.back() == '\r' || url.back() == ' ')) url.pop_back();
  if (!url.empty() && url.back() != '/') url.push_back('/');
  return url;
}

// The configured base and its source; the packaged folder when nothing is configured.
std::pair<std::string, std::string> Configured() {
  if (!Override().empty()) return {Override(), "override"};
  if (const char* env = std::getenv(kEnv); env && *env) return {WithSlash(env), kEnv};
  if (auto text = lb::ReadFile(lb::PersistentDataPath() + "/" + kSettingsFile)) {
    std::string line = text->substr(0, text->find('\n'));
    if (!WithSlash(line).empty()) return {WithSlash(line), kSettingsFile};
  }
  std::error_code ec;
  const std::string folder = std::filesystem::absolute(lb::Resources::ContentDir() / kRemoteFolder, ec).lexically_normal().string();
  return {WithSlash("file://" + folder), "packaged"};
}

}  // namespace

std::string BaseUrl() { return Configured().first; }
std::string BaseUrlSource() { return Configured().second; }

void SetBaseUrl(const std::string& url) { Override() = url.empty() ? std::string() : WithSlash(url); }

std::string Resolve(const std::string& address) {
  if (address.find("://") != std::string::npos) return address;
  std::string rel = address;
  while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
  return BaseUrl() + rel;
}

bool IsLocal() { return BaseUrl().rfind("file://", 0) == 0; }

}  // namespace RemoteContent
