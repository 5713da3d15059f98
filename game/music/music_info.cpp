#include "game/music/music_info.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <set>

#include "engine/core/log.h"

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

void Text(const nlohmann::json& j, const char* key, std::string& out) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  if (it->is_string()) out = it->get<std::string>();
  else if (it->is_number() || it->is_boolean()) out = it->dump();
}

}  // namespace

MusicUnlockType MusicInfo::UnlockType() const {
  if (unlockType == "coin") return MusicUnlockType::Coin;
  if (unlockType == "video") return MusicUnlockType::Ad;
  return MusicUnlockType::None;
}

namespace {
// The price, or nothing for text that is not a whole number. Screens read it every frame:
// the line is written once per song and value, not once per read.
std::optional<int32_t> ParsedCost(const std::string& musicId, const std::string& unlockCost) {
  int32_t v = 0;
  const char* b = unlockCost.data();
  const char* e = b + unlockCost.size();
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec == std::errc() && p == e) return v;
  static std::set<std::pair<std::string, std::string>> told;
  if (told.emplace(musicId, unlockCost).second)
    lb::Log::Warning("{0}: unlockCost \"{1}\" is not a whole number", musicId, unlockCost);
  return std::nullopt;
}
}  // namespace

int32_t MusicInfo::UnlockCost() const { return ParsedCost(musicId, unlockCost).value_or(0); }

bool MusicInfo::Contain(const std::string& str) const {
  const std::string s = Lower(str);
  return Lower(musicName).find(s) != std::string::npos || Lower(singerName).find(s) != std::string::npos;
}

void MusicInfo::InitMusicData() {
  musicData = std::make_shared<MusicData>(musicId);
  const auto type = UnlockType();
  // A coin price that is not a number keeps the song locked rather than giving it away.
  const std::optional<int32_t> cost =
      type == MusicUnlockType::Coin ? ParsedCost(musicId, unlockCost) : std::optional<int32_t>();
  if (type == MusicUnlockType::None || (type == MusicUnlockType::Coin && cost && *cost <= 0)) musicData->SetIsUnlock(true);
  musicData->Refresh();
}

void from_json(const nlohmann::json& j, MusicInfo& m) {
  if (!j.is_object()) throw nlohmann::json::type_error::create(302, "a song record must be an object", &j);
  Text(j, "musicId", m.musicId);
  if (auto it = j.find("orderNumber"); it != j.end() && it->is_number_integer()) m.orderNumber = it->get<int32_t>();
  Text(j, "musicName", m.musicName);
  Text(j, "singerName", m.singerName);
  Text(j, "coverFile", m.coverFile);
  Text(j, "style", m.style);
  Text(j, "musicFile", m.musicFile);
  Text(j, "unlockType", m.unlockType);
  Text(j, "unlockCost", m.unlockCost);
  Text(j, "ex_show", m.ex_show);
  Text(j, "ex_listen", m.ex_listen);
  Text(j, "ex_tag1_genre", m.ex_tag1_genre);
  Text(j, "ex_tag2_speed", m.ex_tag2_speed);
  Text(j, "ex_tag3_scene", m.ex_tag3_scene);
  Text(j, "ex_tag4_mood", m.ex_tag4_mood);
  Text(j, "ex_tag5_language", m.ex_tag5_language);
  Text(j, "ex_ItemId", m.ex_ItemId);
  Text(j, "ex_copyright", m.ex_copyright);
  Text(j, "json_vusk", m.json_vusk);
  Text(j, "ex_level", m.ex_level);
  Text(j, "ex_state", m.ex_state);
}
