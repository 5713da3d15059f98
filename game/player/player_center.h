#pragma once
// The player's progress: score totals for all time, this week and this month, the number of
// songs played, the ball skin, and the day rollover that resets the weekly and monthly
// totals and advances the daily bonus and missions. Everything lives in the stored settings.
// The names kept from the design (and the Chinese ones) are glossed in game/NAMES.md.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/tables/rows.h"
#include "engine/core/static_reset.h"

using EnumSkinType = Tessel::Excel2Json::Export::EnumSkinType;

// The look of the skin in use for one background variant: the sprites the level's effects use.
struct SkinInfo {
  std::string great, perfect, spreadCircle, climaxBgCircle, climaxSideLight;
  std::string itemName;
  static SkinInfo GetSkin(EnumSkinType skin, int variant);
};

const char* SkinTypeName(EnumSkinType skin);
// DefaultSkin for a name that is no enumerator.
EnumSkinType SkinTypeFromName(const std::string& name);

class PlayerCenter {
public:
  static inline lb::InstancePtr<PlayerCenter> Instance;

  // Files in the persistent data folder that hold this week's and this month's best scores.
  static constexpr const char* kWeekName = "weekscore";
  static constexpr const char* kMonthName = "monthscore";
  static constexpr const char* kWeekFile = "weekscore.json";
  static constexpr const char* kMonthFile = "monthscore.json";
  static constexpr const char* kAllPointResource = "Json/AllPoint";

  PlayerCenter();
  ~PlayerCenter();
  PlayerCenter(const PlayerCenter&) = delete;
  PlayerCenter& operator=(const PlayerCenter&) = delete;

  EnumSkinType SkinName = EnumSkinType::DefaultSkin;
  SkinInfo skin;
  int32_t totalPoint = 0;
  int32_t weekTotalPoint = 0;
  int32_t monthTotalPoint = 0;
  int32_t consumeMusicNum = -1;
  std::map<std::string, int32_t> maxPointsDic;
  int32_t unlockedMusicNum = 0;

  // The catalogue's song ids in catalogue order (the root object points this at the catalogue).
  std::function<std::vector<std::string>()> catalogueSongIds;
  // The current UTC calendar day; tests set it.
  static std::function<std::chrono::sys_days()> UtcToday;
  // Applies a skin's texture to the ball (the level sets it while a ball exists).
  static std::function<void(EnumSkinType)> ApplyBallSkin;
  // The ball texture of a skin: "03.皮肤/球/" and its name; none for DefaultSkin.
  static std::string SkinTexture(EnumSkinType skin);

  int32_t TotalPoint() const { return totalPoint; }
  void SetTotalPoint(int32_t v);
  int32_t WeekTotalPoint() const { return weekTotalPoint; }
  void SetWeekTotalPoint(int32_t v);
  int32_t MonthTotalPoint() const { return monthTotalPoint; }
  void SetMonthTotalPoint(int32_t v);
  int32_t ConsumeMusicNum() const;
  void SetConsumeMusicNum(int32_t v);

  // Rebuilds the all-time total and the played count from the per-song best scores; false
  // (and nothing written) when the per-song maximum scores cannot be read.
  bool CalculateTotalPoint();
  // The day rollover.
  void ClearPoint();

  void SetSkin(EnumSkinType s);
  bool CheckUnlock(EnumSkinType) const { return true; }

  // The stored date text of a day: "MM/dd/yyyy 00:00:00".
  static std::string FormatDate(std::chrono::sys_days day);
  // Parses the stored form (time of day ignored); false when the text is not in it.
  static bool ParseDate(const std::string& text, std::chrono::sys_days* day);
  // In the stored settings' folder: the files are written with them.
  static std::string WeekFilePath();
  static std::string MonthFilePath();

private:
  void WriteEmptyScores(const std::string& name) const;
};
