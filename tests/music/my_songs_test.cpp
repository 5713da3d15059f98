// Songs the player imported join the catalogue after its designed songs, in their own group,
// and load from where they lie, even from a data folder whose path needs escaping.
#include <gtest/gtest.h>

#include "game/music/music_json_loader.h"
#include "music_fixture.h"

namespace lbtest {
namespace {

using J = nlohmann::json;

J Row(const std::string& id, J extra = J::object()) {
  J s{{"musicId", id},         {"musicName", "Mine " + id}, {"singerName", "Me"},         {"musicFile", id + ".ogg"},
      {"coverFile", id + ".png"}, {"json_vusk", id + ".json"},  {"ex_state", "My songs"}, {"ex_show", ""}};
  for (auto& [k, v] : extra.items()) s[k] = v;
  return s;
}

class MySongs : public MusicTest {};

TEST_F(MySongs, ImportedSongsFollowTheCatalogueInTheirGroupAndLoadFromTheirFolder) {
  WriteFile("Resources/SongLib/ALL.json",
            J::array({J{{"musicId", "EN001"}, {"musicName", "Packaged"}, {"ex_state", "classic"}, {"ex_show", ""}}}).dump());
  // A data folder with a space and a non-ASCII letter in its path.
  const fs::path data = data_ / "my data é";
  fs::create_directories(data / "mysongs");
  lb::SetPersistentDataPath(data);
  std::ofstream(data / "mysongs" / "songs.json")
      << J::array({Row("MY001"), Row("EN001"), Row("MY002", {{"json_vusk", "../../prefs.sqlite"}}), Row("MY003")}).dump();
  std::ofstream(data / "mysongs" / "MY001.json") << R"([{"time":0,"pressKey":"light"},{"time":500,"pressKey":"light"}])";

  auto c = BuildCatalogue();
  std::vector<std::string> ids;
  for (const auto& [id, info] : c->MusicList) ids.push_back(id + ":" + std::to_string(info->orderNumber));
  // The packaged EN001 is never shadowed; a row naming files outside its folder is left out.
  EXPECT_EQ(ids, (std::vector<std::string>{"EN001:0", "MY001:1", "MY003:2"}));
  c->PrepareList();
  ASSERT_NE(c->infoList.Find("My songs"), nullptr);
  EXPECT_EQ(c->infoList.Find("My songs")->size(), 2u);

  std::string got;
  bool failed = false;
  auto task = c->MusicJsonLoader->LoadJsonAsync(
      **c->_jsonInfos.Find("MY001"), [&](const std::string& t) { got = t; }, [&] { failed = true; });
  EXPECT_TRUE(RunUntil([&] { return task.IsCompleted(); }, 600));
  EXPECT_FALSE(failed);
  EXPECT_NE(got.find("light"), std::string::npos);
  lb::SetPersistentDataPath(data_);
}

}  // namespace
}  // namespace lbtest
