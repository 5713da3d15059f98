#include "game/music/remote_content.h"

#include <cstdlib>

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

}  // namespace

std::string BaseUrl() {
  if (!Override().empty()) return Override();
  if (const char* env = std::getenv(kEnv); env && *env) return WithSlash(env);
  if (auto text = lb::ReadFile(lb::PersistentDataPath() + "/" + kSettingsFile)) {
    std::string line = text->substr(0, text->find('\n'));
    if (!line.empty()) return WithSlash(line);
  }
  return kDefaultBaseUrl;
}

void SetBaseUrl(const std::string& url) { Override() = url.empty() ? std::string() : WithSlash(url); }

std::string Resolve(const std::string& address) {
  if (address.find("://") != std::string::npos) return address;
  std::string rel = address;
  while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
  return BaseUrl() + rel;
}

}  // namespace RemoteContent
