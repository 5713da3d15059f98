#include "game/music/music_json_loader.h"

#include <stdexcept>

#include "game/music/asset_checks.h"

namespace {
std::string MakeText(const std::string&, std::span<const uint8_t> bytes, std::string& problem) {
  std::string text(bytes.begin(), bytes.end());
  problem = AssetChecks::BeatMapProblem(text);
  return problem.empty() ? text : std::string();
}
constexpr AssetKind<std::string> kBeatMap{"beat map", &DownloadLimits::beatMapBytes, &MakeText, "text", false};
}  // namespace

MusicJsonLoader::MusicJsonLoader() : cache_(kBeatMap, Jsons, _loadingState, &_localState) {}

bool MusicJsonLoader::HasJson(const std::string& id) const { return Jsons.count(id) > 0; }

std::string MusicJsonLoader::GetJson(const std::string& id) const {
  auto it = Jsons.find(id);
  return it == Jsons.end() ? std::string() : it->second;
}

lb::Task<void> MusicJsonLoader::LoadJsonAsync(MusicJsonInfo info, Success success, Fail fail) {
  const std::string id = info.MusicId;
  if (HasJson(id)) {
    if (success) success(GetJson(id));
    return lb::Task<void>::Completed();
  }
  if (info.AddressType != AddressType::Http && info.AddressType != AddressType::Local)
    throw std::out_of_range(id + ": beat-map address type " + std::to_string(static_cast<int>(info.AddressType)));
  return cache_.Load({id, info.AddressType, info.HttpPath, info.CachePath, info.LocalPath}, std::move(success), std::move(fail));
}
