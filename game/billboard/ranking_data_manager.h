#pragma once
// The leaderboards' data: the three downloaded lists, the player's upload with its gate,
// and the week and month score files.
// The names kept from the design (and the Chinese ones) are glossed in game/NAMES.md.
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/task.h"
#include "game/billboard/ranking_info.h"
#include "game/billboard/upload_record.h"
#include "game/core/mono_singleton.h"

class RankingDataManager : public MonoSingleton<RankingDataManager> {
public:
  static constexpr const char* kBillboardKey = "billboardData";
  static constexpr const char* kBillboardFolder = "/rankingList/";

  // "All", "Week", "Month"; empty until a billboard has been loaded.
  std::vector<RankingInfos> rankingList;
  // The upload record being built.
  UploadRecord dic;

  // The country code found at start-up (the root object sets it); the default country.
  static std::function<std::string()> DetectedCountry;
  // The clock of the upload gate; tests set it.
  static std::function<std::chrono::system_clock::time_point()> Now;

  void Upload();
  bool AllowToUpload();
  // Downloads the billboard into "<data>/rankingList/billboardData" and loads it.
  lb::Task<void> DownloadRankingList();
  void Load(const std::string& fileName, const std::string& pointSavedPath);
  // A copy of that list in order; nothing when no lists are held or for another type.
  std::optional<RankingInfos> GetRankingList(const std::string& type) const;

  // Reads "<data>/<filename>.json" through a web request and hands its text to `success`; on
  // failure logs "fail  " with the result and calls `fail` instead, when given.
  void LoadScore(const std::string& filename, std::function<void(const std::string&)> success, std::function<void()> fail = {});
  void SaveWeekOrMonthScore(const std::string& type, const std::map<std::string, int>& map);
  void SaveWeekOrMonthScore(const std::string& type, const std::string& text);

  // The player's place in the week list by the current totals (0 while no list is held or
  // the player is past its last row); for the ranking mission.
  int PlayerWeekRanking() const;

  // The player's record as it would be uploaded now.
  static UploadRecord BuildRecord(std::chrono::system_clock::time_point now);
  static std::string DefaultUserName(const std::string& userId) { return DefaultPlayerName(userId); }
};
