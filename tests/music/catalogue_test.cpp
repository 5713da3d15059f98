#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/storage/encrypted_prefs.h"
#include "music_fixture.h"

namespace lbtest {
namespace {

using J = nlohmann::json;

J Song(const std::string& id, J extra = J::object()) {
  J s{{"musicId", id}, {"musicName", "Title " + id}, {"singerName", "Singer " + id}, {"musicFile", "bgm/" + id + ".ogg"},
      {"coverFile", "fm/" + id + ".png"}, {"json_vusk", "json/" + id + ".json"}, {"ex_show", ""}};
  for (auto& [k, v] : extra.items()) s[k] = v;
  return s;
}

class Catalogue : public MusicTest {
protected:
  void WriteSongs(const J& songs) { WriteFile("Resources/SongLib/ALL.json", songs.dump()); }
  static std::vector<std::string> Order(const MusicCenter& c) {
    std::vector<std::string> ids;
    for (const auto& [id, info] : c.MusicList) ids.push_back(id + ":" + std::to_string(info->orderNumber));
    return ids;
  }
};

TEST_F(Catalogue, WithoutAStoredOrderTheShownSongsKeepTableOrder) {
  WriteSongs(J::array({Song("EN001", {{"json_vusk", "a/b/EN001.json.json"}, {"unlockType", "coin"}, {"unlockCost", "0"}}),
                       Song("EN002", {{"ex_show", "hide"}}),
                       Song("EN003", {{"unlockType", "coin"}, {"unlockCost", "300"}}),
                       Song("EN004", {{"unlockType", "video"}, {"ex_show", "  "}})}));
  std::string newPlayer;
  MusicCenter::Hooks.setNewPlayerMusic = [&](const std::string& id) { newPlayer = id; };
  int rollovers = 0;
  MusicCenter::Hooks.clearPoint = [&] { ++rollovers; };
  auto c = BuildCatalogue();
  EXPECT_EQ(Order(*c), (std::vector<std::string>{"EN001:0", "EN003:1", "EN004:2"}));
  EXPECT_EQ(c->_searchMusicInfoList.size(), 3u);
  EXPECT_EQ(c->MusicInfos.size(), 4u) << "hidden songs stay in the song array";
  EXPECT_EQ(c->NextSongSelector->Songs.size(), 4u);
  EXPECT_EQ(newPlayer, "EN001");
  EXPECT_EQ(rollovers, 1);
  EXPECT_EQ(c->Find("EN001")->json_vusk, "a/b/EN001.json");
  EXPECT_TRUE(c->Find("EN001")->musicData->IsUnlock()) << "a coin song costing 0 starts unlocked";
  EXPECT_FALSE(c->Find("EN003")->musicData->IsUnlock());
  EXPECT_FALSE(c->Find("EN004")->musicData->IsUnlock());
  EXPECT_EQ(c->_clipInfos.Count(), 3u);
  EXPECT_FALSE(c->_covers.Contains("EN002"));
}

// Screens read a song's price every frame; a bad one is told once, and keeps the song locked.
TEST_F(Catalogue, APriceThatIsNotANumberIsLoggedOnceHoweverOftenItIsRead) {
  WriteSongs(J::array({Song("EN001", {{"unlockType", "coin"}, {"unlockCost", "12 coins"}})}));
  lb::LogCapture log;
  auto c = BuildCatalogue();
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(c->Find("EN001")->UnlockCost(), 0);
  EXPECT_EQ(log.Count("unlockCost \"12 coins\" is not a whole number"), 1u);
  EXPECT_FALSE(c->Find("EN001")->musicData->IsUnlock());
}

TEST_F(Catalogue, AStoredOrderComesFirstThenTheRestInTableOrder) {
  struct Case { const char* order; std::vector<std::string> expect; const char* newPlayer; std::vector<std::string> slots; };
  const Case cases[] = {
      {"EN002,XX,EN001", {"EN002:0", "EN001:1", "EN003:2"}, "EN002", {"EN002", "EN001", "EN003", "EN009"}},
      // The hidden song takes slot 0 without being admitted.
      {"EN009,EN001", {"EN001:1", "EN002:2", "EN003:3"}, "", {"EN009", "EN001", "EN002", "EN003"}},
      // A repeat takes a slot without a second admission; the last table song drops off.
      {"EN001,EN001", {"EN001:0", "EN002:2", "EN003:3"}, "EN001", {"EN001", "EN001", "EN002", "EN003"}},
  };
  WriteSongs(J::array({Song("EN001"), Song("EN002"), Song("EN003"), Song("EN009", {{"ex_show", "x"}})}));
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.order);
    lb::PlayerPrefs::SetString("music_list", cs.order);
    std::string newPlayer;
    MusicCenter::Hooks.setNewPlayerMusic = [&](const std::string& id) { newPlayer = id; };
    auto c = BuildCatalogue();
    EXPECT_EQ(Order(*c), cs.expect);
    EXPECT_EQ(newPlayer, cs.newPlayer);
    std::vector<std::string> slots;
    for (const auto& m : c->MusicInfos) slots.push_back(m->musicId);
    EXPECT_EQ(slots, cs.slots);
  }
}

TEST_F(Catalogue, AMissingOrBrokenSongTableGivesAnEmptyCatalogueAndALogLine) {
  for (const char* text : {"", "{\"not\":\"an array\"}", "[{\"musicId\": \"EN001\"}, 3]"}) {
    SCOPED_TRACE(text);
    if (*text) WriteSongs(J::parse(text));
    lb::LogCapture log;
    auto c = BuildCatalogue();
    EXPECT_TRUE(c->MusicList.Empty());
    EXPECT_TRUE(log.Contains("SongLib/ALL"));
  }
}

TEST_F(Catalogue, PlayerRecordsOnlyGrowAndLiveUnderTheSongKeys) {
  WriteSongs(J::array({Song("EN001")}));
  auto c = BuildCatalogue();
  auto& data = *c->Find("EN001")->musicData;
  data.SetScore(120);
  data.SetScore(80);
  data.SetStarNum(2);
  data.SetStarNum(1);
  data.SetPlayNum(1);
  data.SetIsLike(true);
  EXPECT_EQ(data.Score(), 120);
  EXPECT_EQ(data.StarNum(), 2);
  EXPECT_EQ(lb::EncryptedPrefs::GetInt("EN001totalPoint"), 120);
  EXPECT_EQ(lb::EncryptedPrefs::GetInt("EN001playNum"), 1);
  EXPECT_EQ(lb::PlayerPrefs::GetInt("EN001isLike"), 1);
  lb::EncryptedPrefs::SetInt("EN001finishNum", 5);  // written elsewhere: the next read sees it
  EXPECT_EQ(data.FinishNum(), 5);
}

TEST_F(Catalogue, GroupsSearchAndEmptyScores) {
  WriteSongs(J::array({Song("EN001", {{"ex_state", " new "}, {"musicName", "xABCx"}}), Song("EN002", {{"ex_state", "classic"}}),
                       Song("EN003", {{"ex_state", "new"}, {"singerName", "The abc Band"}}), Song("EN004")}));
  auto c = BuildCatalogue();
  c->PrepareList();
  std::vector<std::string> groups;
  for (const auto& [name, list] : c->infoList) groups.push_back(name + ":" + std::to_string(list.size()));
  EXPECT_EQ(groups, (std::vector<std::string>{"All:4", "new:2", "classic:1"}));
  EXPECT_TRUE(c->Find("EN001")->Contain("ABC"));
  EXPECT_TRUE(c->Find("EN003")->Contain("ABC")) << "by artist when the title does not match";
  EXPECT_FALSE(c->Find("EN004")->Contain("ABC"));
  EXPECT_EQ(c->EmptyDictionary().dump(), R"({"EN001":0,"EN002":0,"EN003":0,"EN004":0})");
}

TEST_F(Catalogue, PackagedAssetsFollowTheInstallationsLabel) {
  auto tables = lb::tools::ExportAllTables(fs::path(LB_SOURCE_DIR) / "content/tables/tables.json");
  tables["localClip"] = lb::tools::ExportTable(
      J{{"rows", J::array({{{"Id", 0}, {"Name", "PT001.ogg"}, {"LoadPath", "Songs/BR/PT001"}, {"AALabel", {"BR", "MX"}}},
                           {{"Id", 1}, {"Name", "EN001.ogg"}, {"LoadPath", "Songs/US/EN001"}, {"AALabel", {"US"}}}})}},
      "localClip");
  tables["localMusicJson"] = lb::tools::ExportTable(
      J{{"rows", J::array({{{"Id", 0}, {"Name", "PT001.json"}, {"LoadPath", "BeatMaps/BR/PT001"}, {"AALabel", {"BR", "MX"}}}})}},
      "localMusicJson");
  WriteTables(tables);
  WriteSongs(J::array({Song("PT001", {{"json_vusk", "json/PT001.json.json"}}), Song("EN001")}));
  lb::PlayerPrefs::SetString("AALabel", "MX");
  auto c = BuildCatalogue();
  const auto& clip = **c->_clipInfos.Find("PT001");
  EXPECT_EQ(clip.AddressType, AddressType::Local);
  EXPECT_EQ(clip.AddressablePath, "Songs/MX/PT001");
  const auto& map = **c->_jsonInfos.Find("PT001");
  EXPECT_EQ(map.AddressType, AddressType::Local);
  EXPECT_EQ(map.LocalPath, "BeatMaps/MX/PT001");
  // Packaged for another market only: fetched from the content host.
  const auto& remote = **c->_clipInfos.Find("EN001");
  EXPECT_EQ(remote.AddressType, AddressType::Http);
  EXPECT_EQ(remote.HttpPath, "bgm/EN001.ogg");
  EXPECT_EQ(remote.CachePath, lb::PersistentDataPath() + "/Download/bgm/EN001.ogg");
  EXPECT_EQ((*c->_covers.Find("EN001"))->CachePath, lb::PersistentDataPath() + "/Download/fm/EN001.png");
  EXPECT_EQ((*c->_jsonInfos.Find("EN001"))->CachePath, lb::PersistentDataPath() + "/Download/json/EN001.json");
}

TEST_F(Catalogue, TheContentLabelIsChosenOnceByProbingMarkers) {
  struct Case { const char* country; std::vector<std::string> markers; const char* label; };
  // Shipped label rows: US, BR, MX, CN, All (in that order).
  const Case cases[] = {
      {"MX", {"Labels/MX", "Labels/US"}, "MX"},
      {"DE", {"Labels/BR", "Labels/CN"}, "BR"},   // no row for DE: the first row whose marker exists
      {"MX", {"Labels/All"}, "Al"},               // MX's own marker missing: probing takes two letters
      {"US", {}, "All"},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.country);
    lb::PlayerPrefs::DeleteAll();
    J entries = J::array();
    for (const auto& m : cs.markers) {
      entries.push_back({{"address", m}, {"file", "labels/" + m.substr(7) + ".txt"}, {"type", "text"}, {"labels", {"AALabel"}}});
      WriteFile("aa/labels/" + m.substr(7) + ".txt", "x");
    }
    WriteFile("aa/catalog.json", J{{"entries", entries}}.dump());
    lb::Addressables::ReloadCatalog();
    MusicCenter::Hooks.userCountry = [&] { return std::string(cs.country); };
    MusicCenter center;
    ASSERT_TRUE(RunUntil([] { return lb::PlayerPrefs::HasKey("AALabel"); }, 100));
    EXPECT_EQ(lb::PlayerPrefs::GetString("AALabel"), cs.label);
    EXPECT_EQ(center.AALabel, cs.label);
    MusicCenter again;  // a stored label is only read
    EXPECT_EQ(again.AALabel, cs.label);
  }
}

TEST_F(Catalogue, AudioNotInUseIsReleasedAfterTenSeconds) {
  WriteSongs(J::array({Song("EN001"), Song("EN002"), Song("EN003")}));
  auto c = BuildCatalogue();
  for (const char* id : {"EN001", "EN002", "EN003"}) c->ClipLoader->Clips[id] = lb::AudioClip::Create(id, 10, 1, 48000);
  lb::PlayerPrefs::SetString("SelectedMusic", "EN002");
  c->SetUseTime("EN001", lb::Time::realtimeSinceStartup());
  c->SetUseTime("EN002", lb::Time::realtimeSinceStartup());
  // EN003 has no use time: never released.
  engine_.RunSeconds(61);
  EXPECT_FALSE(c->ClipLoader->HasClip("EN001"));
  EXPECT_TRUE(c->ClipLoader->HasClip("EN002")) << "the selected song stays";
  EXPECT_TRUE(c->ClipLoader->HasClip("EN003"));
  EXPECT_FALSE(c->_clipUseTimeDictionary.count("EN001"));
}

}  // namespace
}  // namespace lbtest
