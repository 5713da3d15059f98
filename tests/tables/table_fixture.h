/*
 * Builds a small set of tables with the real exporter and gives each test a clean content folder
 * to load them from. A test passes the dumped text, intact or damaged, to WriteResource and then
 * reads through TableHelper, which finds it by way of the content folder set in SetUp. The built
 * tables, the Config values and the content folder are process-wide, so they are reset both before
 * and after each test.
 */
#pragma once
// A throw-away content folder holding an exported allInOne text made from small sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/resources.h"
#include "game/tables/all_tables.h"
#include "game/tables/config.h"
#include "tools/tables/table_export.h"

namespace lbtest {

// Returns one object with 14 exported tables keyed by table name. Tests rely on the exact rows and
// on that count, and some damage a copy before writing it.
inline nlohmann::ordered_json SmallTables() {
  using J = nlohmann::ordered_json;
  J lang = J::object();
  // Each language column holds its own name plus " text", so a mixed-up column shows in the value:
  // Thai must read "Thai text".
  for (const char* l : {"Chinese", "English", "Portuguese", "Spanish", "Vietnamese", "German", "Italian", "French",
                        "Turkish", "Thai", "Russian"})
    lang[l] = std::string(l) + " text";
  J langRow = lang;
  langRow["Id"] = 0;
  langRow["Name"] = "Easy";
  // Wraps bare rows in the object with a "rows" array that the exporter expects.
  auto table = [](J rows) { return J{{"rows", std::move(rows)}}; };
  J all = J::object();
  all["AALabel"] = lb::tools::ExportTable(table(J::array({{{"Id", 0}, {"Name", "MX"}, {"LoadPath", "Labels/MX"}, {"Order", "EN001"}}})), "AALabel");
  // The Ids are 0 and 1 but the names are d1 and d3, so a look-up that confuses Id with the number
  // in the name is caught.
  all["Challenge"] = lb::tools::ExportTable(table(J::array({
      {{"Id", 0}, {"Name", "d1"}, {"MissionName", "m1"}, {"AwardNum", 50}, {"MissionType", "Song"}, {"CountNeeded", 1}},
      {{"Id", 1}, {"Name", "d3"}, {"MissionName", "m3"}, {"AwardNum", 90}, {"MissionType", "Song"}, {"CountNeeded", 3}}})), "Challenge");
  all["localClip"] = lb::tools::ExportTable(table(J::array({{{"Id", 0}, {"Name", "EN001.ogg"}, {"LoadPath", "Songs/BR/EN001"}, {"AALabel", {"BR", "MX"}}}})), "localClip");
  // Exported without a name index: look-ups by name must say no.
  all["localCover"] = lb::tools::ExportTable(J{{"indexes", {{"int", {{"id", "Id"}}}, {"string", J::object()}}},
                                            {"rows", J::array({{{"Id", 0}, {"Name", "default"}, {"LoadPath", "Covers/default"}}})}}, "localCover");
  // A table with no rows at all must still export and load.
  all["localMusicJson"] = lb::tools::ExportTable(table(J::array()), "localMusicJson");
  all["MusicTable"] = lb::tools::ExportTable(table(J::array({{{"Id", 0}, {"Name", "ALL"}, {"Pt", ""}, {"Localpath", "SongLib/ALL"}}})), "MusicTable");
  all["SkinType"] = lb::tools::ExportTable(table(J::array({{{"Id", 1}, {"Name", "Basketball"}, {"EnumName", "Basketball"},
                                                         {"UnlockByCoin", true}, {"UnlockByAd", false}, {"UnlockCoin", 500}}})), "SkinType");
  // The Long value is 2^53 + 1, which a double cannot hold: read through one, it would come back
  // as 9007199254740992.
  all["valueExample"] = lb::tools::ExportTable(table(J::array({{{"Id", 1}, {"Name", "first"}, {"Int", 7}, {"Float", 1.5}, {"Bool", true},
                                                             {"String", "s"}, {"Long", 9007199254740993LL}, {"Double", 2.25}}})), "valueExample");
  all["arrayExample"] = lb::tools::ExportTable(table(J::array({{{"Id", 1}, {"Name", "first"}, {"IntArray", {1, 2}}, {"FloatArray", J::array()},
                                                             {"BoolArray", {true}}, {"StringArray", {"a"}}, {"LongArray", J::array()},
                                                             {"DoubleArray", {0.5}}}})), "arrayExample");
  all["enumExample"] = lb::tools::ExportTable(table(J::array({{{"Id", 1}, {"Name", "Armor"}, {"EnumType", "Armor"}}})), "enumExample");
  // The second row has link keys of blanks and of nothing, to show that such links resolve to no
  // row instead of failing.
  all["linkExample"] = lb::tools::ExportTable(table(J::array({
      {{"Id", 1}, {"Name", "good"}, {"ValueExample", "first"}, {"ArrayExample", "first"}, {"EnumExample", "Armor"}},
      {{"Id", 2}, {"Name", "blank"}, {"ValueExample", "  "}, {"ArrayExample", ""}, {"EnumExample", "Armor"}}})), "linkExample");
  all["objectExample"] = lb::tools::ExportTable(table(J::array({{{"Id", 1}, {"Name", "o"}, {"Vector3", {{"X", 1}, {"Y", 2}, {"Z", 3}}},
                                                              {"Vector3Array", {{"Vector3", {{{"X", 4}, {"Y", 5}, {"Z", 6}}}}}}}})), "objectExample");
  all["languageType"] = lb::tools::ExportTable(table(J::array({{{"Id", 1}, {"Name", "English"}, {"EnumName", "English"}, {"ShowName", "English"}}})), "languageType");
  // The listed columns are plain strings in the source; wrapping turns each into an object whose
  // StringValue holds the text.
  J langSource{{"wrap", {{"StringValue", {"Chinese", "English", "Portuguese", "Spanish", "Vietnamese", "German", "Italian",
                                          "French", "Turkish", "Thai", "Russian"}}}},
               {"rows", J::array({langRow})}};
  all["language"] = lb::tools::ExportTable(langSource, "language");
  return all;
}



class TablesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The folder is named after the running test, so tests with different names do not share
    // files. It is left in place afterwards and emptied when that test next starts.
    dir_ = std::filesystem::path(LB_BINARY_DIR) / "test-tmp" /
           ("tables-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "Resources" / "TableTool");
    lb::Resources::SetContentDir(dir_);
    // Without this, tables built by an earlier test in the same process would be returned and the
    // new resource never read.
    Tessel::TableTool::TableHelper::ResetForTests();
    Tessel::TableTool::Config::FileType = Tessel::TableTool::JsonFileType::Json;
    Tessel::TableTool::Config::LoadMode = Tessel::TableTool::LoadMode::Resource;
  }
  // Undoes what a test may have changed, such as the Base64 file type or the Addressable load
  // mode, so later tests start from the defaults.
  void TearDown() override {
    Tessel::TableTool::TableHelper::ResetForTests();
    Tessel::TableTool::Config::FileType = Tessel::TableTool::JsonFileType::Json;
    Tessel::TableTool::Config::LoadMode = Tessel::TableTool::LoadMode::Resource;
    lb::Resources::SetContentDir({});
  }
  // Replaces any earlier text, so one test can write several resources in turn. Tables already
  // built are not affected until ResetForTests is called.
  void WriteResource(const std::string& text) {
    std::ofstream(dir_ / "Resources" / "TableTool" / "allInOne.json", std::ios::binary | std::ios::trunc) << text;
  }
  std::filesystem::path dir_;
};

}  // namespace lbtest
