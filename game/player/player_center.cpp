/*
 * Holds the player's totals in memory beside their stored copies and renews them when the day
 * changes. The constructor loads the totals and the skin name, and the setters then keep field and
 * store in step. ClearPoint compares the stored date with today to decide which missions, totals
 * and score files start afresh, and CalculateTotalPoint rebuilds the all-time total from the song
 * records. Both need catalogueSongIds to be set first, since without it they see no songs. Each
 * groups its writes in a CommitScope, so the saves inside the setters do not split them.
 */
#include "game/player/player_center.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/storage/player_prefs.h"
#include "game/sdk/rl_ads_manager.h"
#include "game/player/period_scores.h"
#include "game/player/stored_keys.h"
#include "game/core/asset_names.h"

using namespace std::chrono;

// The system clock counts in UTC, so the day changes at midnight UTC whatever the device's time
// zone.
std::function<sys_days()> PlayerCenter::UtcToday = [] { return floor<days>(system_clock::now()); };
std::function<void(EnumSkinType)> PlayerCenter::ApplyBallSkin;

// The names are stored under "SkinName", read back by SkinTypeFromName and used in the texture
// path, so changing one affects saved choices and assets alike.
const char* SkinTypeName(EnumSkinType skin) {
  switch (skin) {
    case EnumSkinType::Basketball: return "Basketball";
    case EnumSkinType::Soccer: return "Soccer";
    case EnumSkinType::DefaultSkin: break;
  }
  return "DefaultSkin";
}

EnumSkinType SkinTypeFromName(const std::string& name) {
  if (name == "Basketball") return EnumSkinType::Basketball;
  if (name == "Soccer") return EnumSkinType::Soccer;
  return EnumSkinType::DefaultSkin;
}

SkinInfo SkinInfo::GetSkin(EnumSkinType, int variant) {
  // The sprites follow the background variant only; every skin shares them.
  SkinInfo s;
  s.great = asset_names::SkinSprite(variant, "great");
  s.perfect = asset_names::SkinSprite(variant, "perfect");
  s.spreadCircle = asset_names::SkinSprite(variant, asset_names::kSpreadCircle);
  s.climaxBgCircle = asset_names::SkinSprite(variant, asset_names::kBaseCircle);
  s.climaxSideLight = asset_names::SkinSprite(variant, asset_names::kSideLight);
  s.itemName = std::to_string(variant);
  return s;
}

PlayerCenter::PlayerCenter() {
  // -1 marks the count as not loaded, and ConsumeMusicNum reads the store for as long as it
  // stands.
  consumeMusicNum = -1;
  Instance = this;
  totalPoint = Stored::GetEncryptedInt("totalPoint", 0);
  weekTotalPoint = Stored::GetEncryptedInt("weekTotalPoint", 0);
  monthTotalPoint = Stored::GetEncryptedInt("monthTotalPoint", 0);
  SkinName = SkinTypeFromName(Stored::GetString("SkinName", "DefaultSkin"));
  // The sprite names stay empty until SetSkin is called; only the skin's name is restored here.
  skin = SkinInfo{};
}

PlayerCenter::~PlayerCenter() {
  // A newer PlayerCenter may already have taken the place, and its pointer must survive the end of
  // this one.
  if (Instance == this) Instance = nullptr;
}

void PlayerCenter::SetTotalPoint(int32_t v) {
  totalPoint = v;
  Stored::SetEncryptedInt("totalPoint", v);
  Stored::Save();
}
void PlayerCenter::SetWeekTotalPoint(int32_t v) {
  weekTotalPoint = v;
  Stored::SetEncryptedInt("weekTotalPoint", v);
  Stored::Save();
}
void PlayerCenter::SetMonthTotalPoint(int32_t v) {
  monthTotalPoint = v;
  Stored::SetEncryptedInt("monthTotalPoint", v);
  Stored::Save();
}

int32_t PlayerCenter::ConsumeMusicNum() const {
  return consumeMusicNum == -1 ? Stored::GetInt("ConsumeMusicNum", 0) : consumeMusicNum;
}

void PlayerCenter::SetConsumeMusicNum(int32_t v) {
  if (consumeMusicNum == -1) consumeMusicNum = Stored::GetInt("ConsumeMusicNum", 0);
  RLAdsManager::Instance()->SetUserProp({"level_expend", v});
  consumeMusicNum = v;
  lb::Log::Info("consumeMusicNum={0}", v);
  Stored::SetInt("ConsumeMusicNum", v);
  Stored::Save();
}

bool PlayerCenter::CalculateTotalPoint() {
  auto all = lb::Resources::LoadJson(kAllPointResource);
  if (!all || !all->is_object()) {
    lb::Log::Error("CalculateTotalPoint: \"{0}\" is missing or not an object; totals left as they are", kAllPointResource);
    return false;
  }
  // A song whose maximum is missing or not an integer gets no entry, and so no cap below.
  maxPointsDic.clear();
  for (auto it = all->begin(); it != all->end(); ++it)
    if (it.value().is_number_integer()) maxPointsDic[it.key()] = it.value().get<int32_t>();

  // Opened only after the maximums were read, so the failing path above writes nothing.
  lb::PlayerPrefs::CommitScope together;
  int played = 0;
  int64_t sum = 0;
  for (const std::string& id : catalogueSongIds ? catalogueSongIds() : std::vector<std::string>{}) {
    int score = Stored::GetEncryptedInt(id, 0);
    if (score > 0) ++played;
    // A record above the song's maximum is cut down in the store too. With a maximum of 1000, a
    // stored 1200 becomes 1000 and adds 1000 to the sum.
    if (auto m = maxPointsDic.find(id); m != maxPointsDic.end() && m->second < score) {
      score = m->second;
      Stored::SetEncryptedInt(id, score);
    }
    sum += score;
  }
  Stored::SetInt("RecalculateTotalPoint", 1);
  SetConsumeMusicNum(played);
  SetTotalPoint(PeriodScores::AddClamped(0, sum));
  return true;
}

// 5 March 2024 gives "03/05/2024 00:00:00". ParseDate reads this form back, so the two must change
// together.
std::string PlayerCenter::FormatDate(sys_days day) {
  year_month_day ymd{day};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02u/%02u/%04d 00:00:00", static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()));
  return buf;
}

bool PlayerCenter::ParseDate(const std::string& text, sys_days* day) {
  unsigned mo = 0, d = 0, h = 0, mi = 0, s = 0;
  int y = 0;
  char tail = 0;
  // The last %c catches anything after the seconds and makes the count 7, so only exactly six
  // fields pass.
  int n = std::sscanf(text.c_str(), "%2u/%2u/%4d %2u:%2u:%2u%c", &mo, &d, &y, &h, &mi, &s, &tail);
  if (n != 6 || h > 23 || mi > 59 || s > 59) return false;
  year_month_day ymd{year{y}, month{mo}, std::chrono::day{d}};
  // Refuses days that do not exist, such as 02/30/2024. On every failure the caller's day is left
  // untouched.
  if (!ymd.ok()) return false;
  *day = sys_days{ymd};
  return true;
}

std::string PlayerCenter::WeekFilePath() { return (lb::PlayerPrefs::Directory() / kWeekFile).string(); }
std::string PlayerCenter::MonthFilePath() { return (lb::PlayerPrefs::Directory() / kMonthFile).string(); }

// Lists each catalogue song with 0, in catalogue order, so the file names all songs before any is
// played.
void PlayerCenter::WriteEmptyScores(const std::string& name) const {
  nlohmann::ordered_json scores = nlohmann::ordered_json::object();
  for (const std::string& id : catalogueSongIds ? catalogueSongIds() : std::vector<std::string>{}) scores[id] = 0;
  PeriodScores::Save(name, scores.dump());
}

void PlayerCenter::ClearPoint() {
  // The reset totals, the fresh score files and the date land together or not at all.
  lb::PlayerPrefs::CommitScope together;
  const sys_days today = UtcToday();
  const bool hasDate = Stored::HasKey("date_last_played");
  // Without a stored date the span is 0, so the day steps are skipped, while the hasDate tests
  // further down force both the week and the month reset.
  sys_days last = today;
  if (hasDate) {
    std::string text = Stored::GetString("date_last_played", "");
    // A date the game did not write is taken as today (no day has passed), so a damaged
    // value costs nothing and is replaced by today's date below.
    if (!ParseDate(text, &last)) {
      lb::Log::Warning("date_last_played \"{0}\" is not a stored date; taken as today", text);
      last = today;
    }
  }
  // Negative when the clock was set back. The tests on the span then do not fire, but the month is
  // compared by calendar and can still reset.
  const long span = static_cast<long>((today - last).count());
  const bool monday = weekday{today} == Monday;

  if (Stored::HasKey("loginDays") && span >= 1) {
    std::string login = Stored::GetString("loginDays", "1");
    // Only a value that holds an 'f' and starts with a digit moves on: "3f" becomes "4". The new
    // text has no 'f', so it stays at "4" on later days until one is stored again.
    if (login.find('f') != std::string::npos && !login.empty() && login[0] >= '0' && login[0] <= '9')
      Stored::SetString("loginDays", std::to_string(login[0] - '0' + 1));
  }
  // The played count goes only together with its mission key; the week's pair below works the same
  // way.
  if (Stored::HasKey("DayMission") && span >= 1) {
    Stored::DeleteKey("DayMission");
    Stored::DeleteKey("DayPlayedMusic");
  }
  if (Stored::HasKey("WeekMission") && ((monday && span >= 1) || span >= 7)) {
    Stored::DeleteKey("WeekMission");
    Stored::DeleteKey("WeekPlayedMusic");
  }
  // The span of at least one day keeps a second call on the same Monday from wiping scores made
  // since the first. A missing file also resets the total, so that the total and the sum of the
  // file agree.
  if (!PeriodScores::Exists(kWeekName) || (monday && span >= 1) || span >= 7 || !hasDate) {
    SetWeekTotalPoint(0);
    WriteEmptyScores(kWeekName);
    lb::Log::Info("ClearWeek");
  }
  const year_month_day a{last}, b{today};
  // The year is compared as well, or March 2024 and March 2025 would pass for the same month. This
  // early way out has to store the date too.
  if (PeriodScores::Exists(kMonthName) && a.year() == b.year() && a.month() == b.month() && hasDate) {
    Stored::SetString("date_last_played", FormatDate(today));
    return;
  }
  SetMonthTotalPoint(0);
  WriteEmptyScores(kMonthName);
  lb::Log::Info("ClearMonth");
  // Stored after all the tests, which needed the old date. The next call on the same day then
  // finds a span of 0.
  Stored::SetString("date_last_played", FormatDate(today));
}

std::string PlayerCenter::SkinTexture(EnumSkinType skin) {
  return skin == EnumSkinType::DefaultSkin ? std::string() : std::string(asset_names::kSkinBallFolder) + SkinTypeName(skin);
}

// The sprites are taken for variant 1. ApplyBallSkin is empty when no ball exists, so it is tested
// before the call. Unlike the setters of the totals, this one does not call Save.
void PlayerCenter::SetSkin(EnumSkinType s) {
  Stored::SetString("SkinName", SkinTypeName(s));
  SkinName = s;
  skin = SkinInfo::GetSkin(s, 1);
  if (ApplyBallSkin) ApplyBallSkin(s);
}
