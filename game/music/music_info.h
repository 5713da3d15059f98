#pragma once
// One song of the catalogue, read from the packaged song table, with the player's record.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "game/music/music_data.h"

enum class MusicUnlockType { Coin = 0, Ad = 1, None = 2 };

class MusicInfo {
public:
  std::string musicId;
  int32_t orderNumber = 0;
  std::string musicName, singerName, coverFile, style, musicFile, unlockType, unlockCost, ex_show;
  std::string ex_listen, ex_tag1_genre, ex_tag2_speed, ex_tag3_scene, ex_tag4_mood, ex_tag5_language, ex_ItemId, ex_copyright;
  std::string json_vusk;
  std::string ex_level = "Easy";
  std::string ex_state;
  std::shared_ptr<MusicData> musicData;

  MusicUnlockType UnlockType() const;
  // unlockCost as a decimal integer; 0 (with a log line) when it is not one.
  int32_t UnlockCost() const;
  // Search by title, else by artist, ignoring case.
  bool Contain(const std::string& str) const;
  void InitMusicData();
};

using MusicInfoPtr = std::shared_ptr<MusicInfo>;

// Fields missing from a record keep their defaults; numbers are accepted for text fields.
void from_json(const nlohmann::json& j, MusicInfo& info);
