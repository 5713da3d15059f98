/*
 * Exercises the player's saved state: settings, point totals, played songs, the daily, weekly and
 * monthly rollover, and the register of stored keys. Tests write through ConfigCenter,
 * PlayerCenter or the preference stores, then read back through another of these or from the score
 * files, so both the value and its stored form are checked. The calendar is driven by a
 * replaceable clock, and Restart makes the values come from disk again.
 */
#include <nlohmann/json.hpp>
#include <set>

#include "game/player/config_center.h"
#include "game/player/player_center.h"
#include "game/player/stored_keys.h"
#include "tests/player/player_fixture.h"

using namespace std::chrono;

namespace {

sys_days Day(int y, unsigned m, unsigned d) { return sys_days{year{y} / month{m} / day{d}}; }

// Adds a song list and a settable date to the player fixture. Both hooks capture the fixture and
// read its members when called, so a test can change today after Make and the existing
// PlayerCenter sees the new day.
struct PlayerStore : player_test::PlayerFixture {
  std::vector<std::string> songs{"EN001", "EN002", "EN003"};
  sys_days today = Day(2023, 3, 13);  // a Monday

  PlayerStore() { PlayerCenter::UtcToday = [this] { return today; }; }
  // The clock hook is static and outlives the fixture; left in place, its captured pointer would
  // dangle in the next test.
  ~PlayerStore() override { PlayerCenter::UtcToday = [] { return floor<days>(system_clock::now()); }; }

  // The result holds a hook into this fixture, so it must not be used after the fixture is gone.
  std::unique_ptr<PlayerCenter> Make() {
    auto pc = std::make_unique<PlayerCenter>();
    pc->catalogueSongIds = [this] { return songs; };
    return pc;
  }
  static nlohmann::json ReadJson(const std::string& path) {
    auto text = lb::ReadFile(path);
    return text ? nlohmann::json::parse(*text) : nlohmann::json();
  }
};

TEST_F(PlayerStore, ConfigCenterDefaultsAndStoredForms) {
  ConfigCenter cc;
  EXPECT_TRUE(cc.IsNewPlayer());
  EXPECT_TRUE(cc.IsVibration());
  EXPECT_TRUE(cc.IsEffect());
  EXPECT_FLOAT_EQ(cc.Sensitive(), 30.f);
  cc.SetIsNewPlayer(false);
  cc.SetIsEffect(false);
  cc.SetSensitive(12.5f);
  lb::PlayerPrefs::SetInt("isVibration", 7);  // any non-zero value reads as true
  // Closing and reopening the store shows that the values reached the disk and are not merely held
  // in memory.
  Restart();
  ConfigCenter again;
  EXPECT_FALSE(again.IsNewPlayer());
  EXPECT_EQ(lb::PlayerPrefs::GetInt("isNewPlayer", -1), 0);
  EXPECT_EQ(lb::PlayerPrefs::GetInt("isEffect", -1), 0);
  EXPECT_TRUE(again.IsVibration());
  EXPECT_FLOAT_EQ(again.Sensitive(), 12.5f);
  // The sensitivity is enciphered: the plain store holds no readable number under its key.
  EXPECT_EQ(lb::PlayerPrefs::GetString("SensitiveValue", "").find("12.5"), std::string::npos);
}

TEST_F(PlayerStore, TotalsSkinAndPlayedCountSurviveARestart) {
  {
    auto pc = Make();
    EXPECT_EQ(PlayerCenter::Instance, pc.get());
    EXPECT_EQ(pc->SkinName, EnumSkinType::DefaultSkin);
    EXPECT_EQ(pc->ConsumeMusicNum(), 0);
    pc->SetTotalPoint(1234);
    pc->SetWeekTotalPoint(56);
    pc->SetMonthTotalPoint(789);
    pc->SetSkin(EnumSkinType::Soccer);
    pc->SetConsumeMusicNum(4);
  }
  // Leaving the block destroyed the PlayerCenter, which also clears the static Instance pointer.
  EXPECT_EQ(PlayerCenter::Instance, nullptr);
  EXPECT_TRUE(log.Contains("consumeMusicNum=4"));
  ASSERT_FALSE(sdk->userProps.empty());
  // Setting the played count was the last call to send a user property, so its JSON is at the back
  // of the list.
  EXPECT_EQ(sdk->userProps.back(), R"({"level_expend":4})");
  Restart();
  auto pc = Make();
  EXPECT_EQ(pc->TotalPoint(), 1234);
  EXPECT_EQ(pc->WeekTotalPoint(), 56);
  EXPECT_EQ(pc->MonthTotalPoint(), 789);
  EXPECT_EQ(pc->SkinName, EnumSkinType::Soccer);
  EXPECT_EQ(lb::PlayerPrefs::GetString("SkinName", ""), "Soccer");
  EXPECT_EQ(pc->ConsumeMusicNum(), 4);
  EXPECT_EQ(lb::PlayerPrefs::GetInt("ConsumeMusicNum", 0), 4);
}

TEST_F(PlayerStore, FirstRolloverResetsBothPeriodsAndWritesEverySongAtZero) {
  auto pc = Make();
  pc->SetWeekTotalPoint(10);
  pc->SetMonthTotalPoint(20);
  // The store is new, with no date and no score files, so both periods count as over even though
  // the points were set a moment ago.
  pc->ClearPoint();
  EXPECT_EQ(pc->WeekTotalPoint(), 0);
  EXPECT_EQ(pc->MonthTotalPoint(), 0);
  EXPECT_EQ(lb::PlayerPrefs::GetString("date_last_played", ""), "03/13/2023 00:00:00");
  EXPECT_EQ(lb::ReadFile(PlayerCenter::WeekFilePath()).value_or(""), "{\"EN001\":0,\"EN002\":0,\"EN003\":0}\n");
  EXPECT_EQ(lb::ReadFile(PlayerCenter::MonthFilePath()).value_or(""), "{\"EN001\":0,\"EN002\":0,\"EN003\":0}\n");
  EXPECT_TRUE(log.Contains("ClearWeek"));
  EXPECT_TRUE(log.Contains("ClearMonth"));
}

// One move of the calendar: ClearPoint runs on last, the stored values are filled in, and it runs
// again on today. The two login strings are the stored loginDays before and after that second
// call, and the flags say what it should have cleared.
struct RolloverCase {
  const char* name;
  sys_days last, today;
  const char* loginBefore;
  const char* loginAfter;
  bool weekReset, monthReset, dayMissionCleared, weekMissionCleared;
};

TEST_F(PlayerStore, RolloverByCalendar) {
  // Weeks start on Monday: 12 to 13 March resets the week after one day, while 20 to 26 March does
  // not after six. Months compare with their year, so March 2022 to March 2023 resets. In
  // loginDays a trailing f lets a later day raise the number, 3f becoming 4; without it 5 stays 5,
  // and the same day changes nothing.
  const RolloverCase cases[] = {
      {"sunday to monday", Day(2023, 3, 12), Day(2023, 3, 13), "3f", "4", true, false, true, true},
      {"later the same monday", Day(2023, 3, 13), Day(2023, 3, 13), "3f", "3f", false, false, false, false},
      {"monday to tuesday", Day(2023, 3, 13), Day(2023, 3, 14), "5", "5", false, false, true, false},
      {"seven days to a thursday", Day(2023, 3, 9), Day(2023, 3, 16), "7f", "8", true, false, true, true},
      {"six days within the week", Day(2023, 3, 20), Day(2023, 3, 26), "2f", "3", false, false, true, false},
      {"across a month end", Day(2023, 3, 31), Day(2023, 4, 1), "5f", "6", false, true, true, false},
      {"same month of another year", Day(2022, 3, 15), Day(2023, 3, 15), "1f", "2", true, true, true, true},
  };
  for (const RolloverCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the date, points and mission keys of the previous case, which would otherwise decide
    // this one's first rollover.
    lb::PlayerPrefs::DeleteAll();
    today = c.last;
    auto pc = Make();
    pc->ClearPoint();  // settles the files and the date on the earlier day
    // Filled in after the first ClearPoint so that only the second can clear them; non-zero values
    // make a reset to 0 visible.
    pc->SetWeekTotalPoint(100);
    pc->SetMonthTotalPoint(200);
    lb::PlayerPrefs::SetString("loginDays", c.loginBefore);
    lb::PlayerPrefs::SetString("DayMission", "1,2f");
    lb::PlayerPrefs::SetInt("DayPlayedMusic", 2);
    lb::PlayerPrefs::SetString("WeekMission", "3");
    lb::PlayerPrefs::SetInt("WeekPlayedMusic", 5);
    today = c.today;
    pc->ClearPoint();
    EXPECT_EQ(pc->WeekTotalPoint(), c.weekReset ? 0 : 100);
    EXPECT_EQ(pc->MonthTotalPoint(), c.monthReset ? 0 : 200);
    EXPECT_EQ(lb::PlayerPrefs::GetString("loginDays", ""), c.loginAfter);
    // Cleared missions have their keys removed, not set to an empty value, hence HasKey.
    EXPECT_EQ(lb::PlayerPrefs::HasKey("DayMission"), !c.dayMissionCleared);
    EXPECT_EQ(lb::PlayerPrefs::HasKey("DayPlayedMusic"), !c.dayMissionCleared);
    EXPECT_EQ(lb::PlayerPrefs::HasKey("WeekMission"), !c.weekMissionCleared);
    EXPECT_EQ(lb::PlayerPrefs::HasKey("WeekPlayedMusic"), !c.weekMissionCleared);
    // The date moves on in every case, including those that reset nothing.
    EXPECT_EQ(lb::PlayerPrefs::GetString("date_last_played", ""), PlayerCenter::FormatDate(c.today));
  }
}

TEST_F(PlayerStore, AMissingScoreFileResetsItsPeriod) {
  auto pc = Make();
  pc->ClearPoint();
  pc->SetWeekTotalPoint(100);
  pc->SetMonthTotalPoint(200);
  // The date stays the same throughout, so only the missing file can cause a reset. The month goes
  // to 0 and its file is written again, while the week keeps its 100.
  std::filesystem::remove(PlayerCenter::MonthFilePath());
  pc->ClearPoint();
  EXPECT_EQ(pc->WeekTotalPoint(), 100);
  EXPECT_EQ(pc->MonthTotalPoint(), 0);
  EXPECT_TRUE(std::filesystem::exists(PlayerCenter::MonthFilePath()));
  std::filesystem::remove(PlayerCenter::WeekFilePath());
  pc->ClearPoint();
  EXPECT_EQ(pc->WeekTotalPoint(), 0);
}

TEST_F(PlayerStore, ADamagedDateCountsAsTodayAndLosesNothing) {
  auto pc = Make();
  pc->ClearPoint();
  pc->SetWeekTotalPoint(100);
  pc->SetMonthTotalPoint(200);
  lb::PlayerPrefs::SetString("loginDays", "3f");
  lb::PlayerPrefs::SetString("date_last_played", "yesterday-ish");
  // A day later than the first call: had the damaged date been taken as an earlier day, loginDays
  // would have gone from 3f to 4. Instead it stays, and the date is rewritten as 14 March.
  today = Day(2023, 3, 14);
  pc->ClearPoint();
  EXPECT_EQ(pc->WeekTotalPoint(), 100);
  EXPECT_EQ(pc->MonthTotalPoint(), 200);
  EXPECT_EQ(lb::PlayerPrefs::GetString("loginDays", ""), "3f");
  EXPECT_EQ(lb::PlayerPrefs::GetString("date_last_played", ""), "03/14/2023 00:00:00");
  EXPECT_TRUE(log.Contains("yesterday-ish"));
}

TEST_F(PlayerStore, DatesReadInTheStoredFormOnly) {
  sys_days d{};
  EXPECT_TRUE(PlayerCenter::ParseDate("03/16/2023 00:00:00", &d));
  EXPECT_EQ(d, Day(2023, 3, 16));
  // The time of day must be present but does not affect the result: a second before midnight still
  // gives 31 December.
  EXPECT_TRUE(PlayerCenter::ParseDate("12/31/1999 23:59:59", &d));
  EXPECT_EQ(d, Day(1999, 12, 31));
  // Impossible dates such as 30 February and month 13 fail, as do a missing time and a single
  // extra character at the end.
  for (const char* bad : {"", "2023-03-16", "02/30/2023 00:00:00", "13/01/2023 00:00:00", "03/16/2023", "03/16/2023 00:00:00x"})
    EXPECT_FALSE(PlayerCenter::ParseDate(bad, &d)) << bad;
}

TEST_F(PlayerStore, CalculateTotalPointClampsToTheSongMaximumAndCountsPlayedSongs) {
  // EN001 is cut from 650 to its maximum of 500 and EN002 keeps 300, giving 800. EN003 has no
  // maximum and a score of 0, so it is not counted among the two played songs.
  WriteResource("Json/AllPoint.json", R"({"EN001":500,"EN002":900})");
  lb::EncryptedPrefs::SetInt("EN001", 650);  // above its maximum
  lb::EncryptedPrefs::SetInt("EN002", 300);
  lb::EncryptedPrefs::SetInt("EN003", 0);
  auto pc = Make();
  ASSERT_TRUE(pc->CalculateTotalPoint());
  EXPECT_EQ(lb::EncryptedPrefs::GetInt("EN001", 0), 500);
  EXPECT_EQ(pc->TotalPoint(), 800);
  EXPECT_EQ(pc->ConsumeMusicNum(), 2);
  EXPECT_EQ(lb::PlayerPrefs::GetInt("RecalculateTotalPoint", 0), 1);
  EXPECT_EQ(pc->maxPointsDic.size(), 2u);
}

TEST_F(PlayerStore, CalculateTotalPointWithoutMaximumsWritesNothing) {
  lb::EncryptedPrefs::SetInt("EN001", 650);
  auto pc = Make();
  pc->SetTotalPoint(42);
  // No AllPoint.json was written here, so the call fails before touching anything: the total stays
  // 42, the score stays 650 unclamped, and the done flag is not set.
  EXPECT_FALSE(pc->CalculateTotalPoint());
  EXPECT_EQ(pc->TotalPoint(), 42);
  EXPECT_FALSE(lb::PlayerPrefs::HasKey("RecalculateTotalPoint"));
  EXPECT_EQ(lb::EncryptedPrefs::GetInt("EN001", 0), 650);
}

TEST(StoredKeys, EveryFixedKeyHasOneForm) {
  std::set<std::string> seen;
  // insert reports false for a key already in the set, so a key registered twice fails and is
  // named in the message.
  for (const StoredKey& k : StoredKeyRegister()) EXPECT_TRUE(seen.insert(k.key).second) << k.key;
  ASSERT_NE(FindStoredKey("coinNum"), nullptr);
  EXPECT_EQ(FindStoredKey("coinNum")->form, KeyForm::EncryptedInt);
  // Defaults are held as text whatever the key's form, so even this integer compares as a string.
  EXPECT_STREQ(FindStoredKey("coinNum")->defaultValue, "200");
  EXPECT_EQ(FindStoredKey("SkinName")->form, KeyForm::EnumName);
  EXPECT_EQ(FindStoredKey("nope"), nullptr);
}

}  // namespace
