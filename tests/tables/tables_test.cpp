/*
 * Exercises loading and look-ups through TableHelper, using the small tables from the fixture.
 * Most tests write a resource first and let the first AllTables call build the tables from it; the
 * static links work only after that build. The tests also pin down which failures throw, which
 * give a null link, and that a failed build leaves nothing behind.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "table_fixture.h"

using namespace Tessel::Excel2Json::Export;
using Tessel::TableTool::TableHelper;

namespace lbtest {

TEST_F(TablesTest, FirstReadLoadsAndLaterReadsKeepTheSameTables) {
  WriteResource(SmallTables().dump());
  const AllTables& first = TableHelper::AllTables();
  EXPECT_EQ(AllTables::_instance, &first);
  // Gone from disk: a second read must not need the resource again.
  std::filesystem::remove(dir_ / "Resources" / "TableTool" / "allInOne.json");
  // Comparing addresses shows that the second call returned the same object, not an equal copy.
  EXPECT_EQ(&TableHelper::AllTables(), &first);
  EXPECT_EQ(first.FindTableMusicTableByName("ALL").Localpath, "SongLib/ALL");
  EXPECT_EQ(first.FindTableChallengeById(1).Name, "d3");
  EXPECT_EQ(first.FindTableLanguageByName("Easy").Thai.StringValue, "Thai text");
  EXPECT_EQ(first.FindTableLocalClipByName("EN001.ogg").AALabel, (std::vector<std::string>{"BR", "MX"}));
  EXPECT_EQ(first.FindTableObjectExampleById(1).Vector3Array.Vector3.at(0).Z, 6.f);
  // This passes only if the number is kept as an integer all the way, since a double would round
  // it to an even neighbour.
  EXPECT_EQ(first.FindTableValueExampleByName("first").Long, 9007199254740993LL);
  EXPECT_EQ(first.FindTableEnumExampleByName("Armor").EnumType, EnumEnumExample::Armor);
  EXPECT_EQ(first.FindTableSkinTypeById(1).__Enum(), EnumSkinType::Basketball);
  // Every table in SmallTables is counted, including the empty one.
  EXPECT_EQ(first.Database.size(), 14u);
}

TEST_F(TablesTest, MissingKeysAndIndexesAreKeyNotFound) {
  WriteResource(SmallTables().dump());
  const AllTables& t = TableHelper::AllTables();
  EXPECT_THROW(t.FindTableChallengeById(99), KeyNotFoundException);
  EXPECT_THROW(t.FindTableChallengeByName("D1"), KeyNotFoundException);  // exact, case-sensitive
  // The row exists and can be found by Id, but the table was exported without a name index, so the
  // name look-up throws like a missing key.
  EXPECT_THROW(t.FindTableLocalCoverByName("default"), KeyNotFoundException);
  EXPECT_THROW(t.GetTable("nope"), KeyNotFoundException);
  // Has with a string key reads StringKeys, with an int key IntKeys.
  EXPECT_TRUE(t.localCover.Has("id", 0));
  EXPECT_FALSE(t.localCover.Has("name", "default"));
  EXPECT_TRUE(t.Challenge.Has("name", "d1"));
  EXPECT_FALSE(t.Challenge.Has("id", 5));
  // Has and HasTableValue answer false for an unknown key, index or table, where the Find methods
  // and GetTable throw.
  EXPECT_FALSE(t.HasTableValue("nope", "name", "d1"));
  EXPECT_TRUE(t.HasTableValue("AALabel", "name", "MX"));
  // Both routes must lead to the same row object, so the addresses are compared.
  EXPECT_EQ(&t.GetTableValue("Challenge", "id", 0), &t.Challenge("name", "d1"));
}

TEST_F(TablesTest, LinksSkipBlankKeysAndRowsOfAnotherClass) {
  // This must come before the first AllTables call; SetUp has cleared any earlier build, so there
  // is nothing to link to.
  EXPECT_THROW(AllTables::GetLink("valueExample", "name", "first"), TableToolError);  // nothing built yet
  WriteResource(SmallTables().dump());
  const AllTables& t = TableHelper::AllTables();
  EXPECT_EQ(AllTables::GetLink("valueExample", "name", "  "), nullptr);
  const auto& good = t.FindTableLinkExampleByName("good");
  ASSERT_NE(good.ValueExampleLink(), nullptr);
  EXPECT_EQ(good.ValueExampleLink()->Int, 7);
  EXPECT_NE(good.EnumExampleLink(), nullptr);
  EXPECT_EQ(t.FindTableLinkExampleByName("blank").ValueExampleLink(), nullptr);
  // The list form keeps positions: the blank key gives a null in the middle, and the repeated key
  // is looked up again, so three keys give three entries.
  auto rows = AllTables::GetLink("valueExample", "name", std::vector<std::string>{"first", " ", "first"});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], nullptr);
  EXPECT_NE(rows[2], nullptr);
  // The key exists, but its row is a TableValueExample. Asking for another row class throws
  // instead of giving a null entry.
  EXPECT_THROW(AllTables::GetLinks<TableArrayExample>("valueExample", "name", std::vector<std::string>{"first"}), TableToolError);
  EXPECT_EQ(AllTables::GetLinks<TableValueExample>("valueExample", "id", std::vector<int32_t>{1}).at(0)->Name, "first");
}

TEST_F(TablesTest, Base64FormGivesTheSameTables) {
  WriteResource(lb::tools::ToBase64(SmallTables().dump()));
  // The file type must be set before the first read, because that read decides how the text is
  // decoded.
  Tessel::TableTool::Config::FileType = Tessel::TableTool::JsonFileType::Base64;
  EXPECT_EQ(TableHelper::AllTables().FindTableLanguageByName("Easy").Russian.StringValue, "Russian text");
}

TEST_F(TablesTest, ABadResourceStoresNothingAndTheNextReadTriesAgain) {
  struct Case { const char* name; std::string text; };
  auto brokenIndex = SmallTables();
  // The table has two rows, so the valid positions are 0 and 1.
  brokenIndex["Challenge"]["IntKeys"]["id"]["7"] = 40;  // points past the rows
  auto missingTable = SmallTables();
  missingTable.erase("language");
  // Numbers that no field can hold: converting them would be undefined, not just wrong.
  auto hugeNumber = SmallTables();
  hugeNumber["Challenge"]["Data"][0]["AwardNum"] = 5e45;
  auto hugeIndex = SmallTables();
  hugeIndex["Challenge"]["IntKeys"]["id"]["7"] = -1e300;
  const Case cases[] = {{"not json", "{\"AALabel\":"}, {"index past the rows", brokenIndex.dump()},
                        {"missing table", missingTable.dump()}, {"number out of an int's range", hugeNumber.dump()},
                        {"index out of range", hugeIndex.dump()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with nothing built, so the throw comes from its own text.
    TableHelper::ResetForTests();
    WriteResource(c.text);
    // The capture has to exist before the read to receive the message logged during the failed
    // build.
    lb::LogCapture log;
    EXPECT_THROW(TableHelper::AllTables(), TableToolError);
    EXPECT_FALSE(TableHelper::IsBuilt());
    EXPECT_TRUE(log.Contains("TableTool/allInOne")) << "the log names the resource";
  }
  // There is no reset here on purpose: the good text must load straight after the last failure,
  // which shows that the failure left nothing stored.
  WriteResource(SmallTables().dump());
  EXPECT_EQ(TableHelper::AllTables().FindTableChallengeById(0).Name, "d1");
}

TEST_F(TablesTest, AddressableModeRefusesTheSynchronousBuild) {
  WriteResource(SmallTables().dump());
  Tessel::TableTool::Config::LoadMode = Tessel::TableTool::LoadMode::Addressable;
  try {
    TableHelper::Build();
    // Reached only if Build returned normally. The message below is compared in full, so a change
    // to its wording breaks this test.
    FAIL() << "expected a refusal";
  } catch (const TableToolError& e) {
    EXPECT_STREQ(e.what(), "Addressable模式下请调用异步方法：BuildAsync()主动构建");
  }
  // A value outside the known modes gives a different exception from the Addressable refusal, and
  // neither attempt may leave tables built.
  Tessel::TableTool::Config::LoadMode = static_cast<Tessel::TableTool::LoadMode>(7);
  EXPECT_THROW(TableHelper::Build(), std::out_of_range);
  EXPECT_FALSE(TableHelper::IsBuilt());
}

}  // namespace lbtest
