// The tables the game ships: the rules other parts of the game rely on hold for the real content.
#include <gtest/gtest.h>

#include <set>

#include "table_fixture.h"

using namespace Tessel::Excel2Json::Export;

namespace {

class ShippedTables : public lbtest::TablesTest {
protected:
  // The base SetUp must come first: it creates the folder that WriteResource writes into. The
  // tables are then exported from the source tree again for each test, so the tests see the
  // current content.
  void SetUp() override {
    TablesTest::SetUp();
    WriteResource(lb::tools::ExportAllTables(std::filesystem::path(LB_SOURCE_DIR) / "content/tables/tables.json").dump());
  }
};

TEST_F(ShippedTables, EveryTextHasAllElevenLanguagesAndEveryMissionItsText) {
  const AllTables& t = Tessel::TableTool::TableHelper::AllTables();
  ASSERT_EQ(t.languageType.Data.size(), 11u);
  // Row Ids must equal the enum values, since the loops below cast plain numbers from 0 to 10 to
  // EnumLanguageType.
  for (int id = 0; id <= 10; ++id) EXPECT_EQ(t.FindTableLanguageTypeById(id).EnumName, ToString(static_cast<EnumLanguageType>(id)));
  for (const auto& row : t.language.Data)
    for (int l = 0; l <= 10; ++l)
      EXPECT_FALSE(row.Text(static_cast<EnumLanguageType>(l)).empty()) << row.Name << " in " << ToString(static_cast<EnumLanguageType>(l));
  for (const char* key : {"Easy", "Normal", "Hard", "Crazy", "RETRY", "Receive", "Global Leaderboard", "3月", "12月"})
    EXPECT_TRUE(t.language.Has("name", key)) << key;
  for (const auto& m : t.Challenge.Data) EXPECT_TRUE(t.language.Has("name", m.MissionName)) << m.MissionName;
}

TEST_F(ShippedTables, MissionCodesFollowTheRulesOfTheMissionScreen) {
  const AllTables& t = Tessel::TableTool::TableHelper::AllTables();
  const auto& rows = t.Challenge.Data;
  // Three rows are the least that reach both branches below: the first two names start with 'd',
  // later ones with 'w'.
  ASSERT_GE(rows.size(), 3u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].Id, static_cast<int32_t>(i));
    EXPECT_EQ(rows[i].Name.find('f'), std::string::npos) << rows[i].Name;
    if (i < 2) {
      EXPECT_EQ(rows[i].Name[0], 'd');
    } else {
      EXPECT_TRUE(rows[i].Name[0] == 'w' && rows[i].Name.find('d') == std::string::npos) << rows[i].Name;
    }
    // No name may occur inside another, so "w1" beside "w10" would fail. This also rules out
    // duplicates, and it keeps a substring search for one code from matching a different one.
    for (size_t j = 0; j < rows.size(); ++j) {
      if (i != j) {
        EXPECT_EQ(rows[j].Name.find(rows[i].Name), std::string::npos) << rows[i].Name << " inside " << rows[j].Name;
      }
    }
  }
}

TEST_F(ShippedTables, MarketsSkinsAndSongLibrariesAreThere) {
  const AllTables& t = Tessel::TableTool::TableHelper::AllTables();
  EXPECT_EQ(t.FindTableMusicTableByName("ALL").Localpath, "SongLib/ALL");
  EXPECT_TRUE(t.AALabel.Has("name", "All"));
  EXPECT_TRUE(t.AALabel.Has("name", "MX"));
  ASSERT_EQ(t.SkinType.Data.size(), 3u);
  // As with the languages, the Id, the enum value and the enum's text must agree for each skin.
  for (int id = 0; id < 3; ++id) EXPECT_EQ(t.FindTableSkinTypeById(id).EnumName, ToString(static_cast<EnumSkinType>(id)));
}

}  // namespace
