// The country and avatar pickers: which countries they list and how, and where a choice goes
// (the store, the profile screen and the ranking screen's own row).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/content/resources.h"
#include "engine/core/rect_transform.h"
#include "engine/render/font.h"
#include "engine/render/render_device.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/billboard/ranking_data_manager.h"
#include "game/billboard/ranking_ui_item.h"
#include "game/billboard/screens/ranking_screen.h"
#include "game/core/asset_names.h"
#include "game/gameplay/point_count.h"
#include "game/look/language_manager.h"
#include "game/look/profile_pickers.h"
#include "game/look/profile_screen.h"
#include "game/player/player_center.h"
#include "game/player/stored_keys.h"
#include "game/sdk/sdk_platform.h"
#include "game/ui/ui_list.h"
#include "tests/look/look_fixture.h"
#include "tests/storage/temp_folder.h"

namespace {

namespace fs = std::filesystem;
const std::string kFlags = asset_names::kFlagFolder;

class Pickers : public LookTest {
protected:
  Pickers() { InstallProfileScreens(); }
  ~Pickers() override {
    RankingUIItem::OpenCountryPicker = nullptr;
    RankingUIItem::OpenAvatarPicker = nullptr;
    RankingUIItem::AvatarChanged = nullptr;
    RankingDataManager::DetectedCountry = nullptr;
    Tandri::SdkPlatform::ClearTestOverrides();
    MonoSingleton<RankingDataManager>::ResetForTests();
  }
  static std::vector<CountryUnit*> Shown(CountryList* list) {
    std::vector<CountryUnit*> units;
    for (UIListElement* e : list->uiList->GetRendererElements()) units.push_back(static_cast<CountryUnit*>(e->Com.Get()));
    return units;
  }
  static lb::Button* Letter(CountryList* list, char l) {
    return list->letters[static_cast<size_t>(l - 'A')]->transform()->parent()->gameObject()->GetComponent<lb::Button>();
  }
};

// A flag folder of four flags, one of them for a code the language table has no name for.
TEST_F(Pickers, ListsTheFlagsWithANameInLetterGroupsAndEachOnceWhenReopened) {
  lb::test::TempFolder content{"profile-content"};
  const fs::path packaged = lb::Resources::ResourcesDir();
  const fs::path flags = content.path() / "Resources" / kFlags;
  fs::create_directories(flags);
  fs::copy(packaged / "TableTool", content.path() / "Resources" / "TableTool", fs::copy_options::recursive);
  for (const char* code : {"DE", "BR", "QQ", "Aearth"}) fs::copy_file(packaged / (kFlags + "DE.png"), flags / (std::string(code) + ".png"));
  std::ofstream(flags / "notes.txt") << "not a flag";
  lb::Resources::SetContentDir(content.path());

  CountryList* list = profile_pickers::OpenCountryPicker();
  profile_pickers::CloseCountryPicker();
  list = profile_pickers::OpenCountryPicker();
  engine_->RunFrames(2);
  EXPECT_EQ(list->countryName, (std::vector<std::string>{"A", "Aearth", "B", "BR", "D", "DE"}));

  for (CountryUnit* u : Shown(list)) {
    const bool title = u->id.size() == 1;
    EXPECT_EQ(u->body->activeSelf(), !title) << u->id;
    EXPECT_EQ(u->title->activeSelf(), title) << u->id;
    if (u->id == "BR") {
      EXPECT_EQ(u->countryName->text(), "Brazil");
      EXPECT_EQ(u->flag->sprite(), kFlags + "BR");
    }
  }
  // Letters with a group are lit and jump to their title; the others are dim and do nothing.
  for (char l = 'A'; l <= 'Z'; ++l) {
    const bool group = l == 'A' || l == 'B' || l == 'D';
    EXPECT_EQ(Letter(list, l)->onClick.listenerCount(), group ? 1 : 0) << l;
    EXPECT_EQ(list->letters[static_cast<size_t>(l - 'A')]->GetComponent<lb::Text>()->color.a < 1, !group) << l;
  }
  Letter(list, 'D')->onClick.Invoke();
  EXPECT_FLOAT_EQ(list->uiList->transform()->GetComponent<lb::RectTransform>()->anchoredPosition().y,
                  list->uiList->Padding.Top + list->uiList->CellSize.y * 4);
}

// The shipped flags: every listed code draws its own flag and has its name in the table,
// the game's markets and the globe among them.
TEST_F(Pickers, EveryShippedFlagIsListedWithItsName) {
  CountryList* list = profile_pickers::OpenCountryPicker();
  std::vector<std::string> codes;
  for (const std::string& e : list->countryName)
    if (e.size() > 1) codes.push_back(e);
  EXPECT_EQ(codes, CountryList::FlagCodes());
  EXPECT_GE(codes.size(), 56u);
  for (const char* code : {"Aearth", "BR", "FR", "ID", "IN", "MX", "PH", "TH", "VN", "US", "GB", "DE", "JP", "ZA"})
    EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
}

TEST_F(Pickers, AChoiceReachesTheStoreTheProfileAndTheOwnRankingRow) {
  Tandri::SdkPlatform::TestOverrides().deviceUniqueIdentifier = "a1b2c3d4e5f6";
  RankingDataManager::DetectedCountry = [] { return std::string("VN"); };
  RankingList* ranking = ranking_screen::Build();
  ranking->ActiveRankingList();
  PersonalInfo* profile = profile_screen::Open();
  engine_->RunFrames(5);
  // A first run: the default name, the detected country's flag, the default avatar.
  EXPECT_EQ(profile->username->text(), "Player-a1b2");
  EXPECT_EQ(profile->country->sprite(), kFlags + "VN");
  EXPECT_EQ(profile->Info.head, "TR008");

  // The own row's flag opens the same picker; a title does nothing, a country is chosen.
  ranking->selfUnit->OnCountryButton();
  CountryList* list = CountryList::Instance;
  ASSERT_TRUE(list && list->gameObject()->activeInHierarchy());
  engine_->RunFrames(1);
  std::vector<CountryUnit*> shown = Shown(list);
  auto title = std::find_if(shown.begin(), shown.end(), [](CountryUnit* u) { return u->id == "A"; });
  auto ar = std::find_if(shown.begin(), shown.end(), [](CountryUnit* u) { return u->id == "AR"; });
  ASSERT_TRUE(title != shown.end() && ar != shown.end());
  (*title)->OnPress();
  EXPECT_TRUE(list->gameObject()->activeSelf());
  (*ar)->OnPress();
  EXPECT_FALSE(list->gameObject()->activeSelf());
  EXPECT_EQ(Stored::GetEncryptedString("rankingCountry", ""), "AR");
  EXPECT_EQ(profile->country->sprite(), kFlags + "AR");
  EXPECT_EQ(ranking->selfInfo.country, "AR");
  EXPECT_EQ(ranking->selfUnit->country->sprite(), kFlags + "AR");

  profile_pickers::OpenAvatarPicker();
  profile_pickers::ChooseAvatar("EN002");
  EXPECT_FALSE(AvatarList::Instance->gameObject()->activeSelf());
  EXPECT_EQ(Stored::GetEncryptedString("rankingAvatar", ""), "EN002");
  EXPECT_EQ(profile->Info.head, "EN002");
  EXPECT_EQ(ranking->selfUnit->info.head, "EN002");

  // The profile's name edit shows on the own row; a blank one keeps it on both.
  profile->EditName("Kim");
  profile->EditName(" \t");
  EXPECT_EQ(ranking->selfUnit->username->text(), "Kim");
  EXPECT_EQ(profile->username->text(), "Kim");
}

// Each time the profile shows, the player is placed afresh among the "All" records.
TEST_F(Pickers, TheProfileShowsTheAllTimeStandingEachTimeItOpens) {
  PlayerCenter pc;
  pc.SetTotalPoint(961);
  CoinStarManager::Instance()->SetStarNum(14);
  RankingInfos all;
  for (int i = 0; i < 60; ++i) {
    RankingInfo r;
    r.userId = "p" + std::to_string(i);
    r.totalPoint = 1000 - i;
    all.push_back(r);
  }
  RankingDataManager::Instance()->rankingList = {all, all, all};
  PersonalInfo* profile = profile_screen::Open();
  engine_->RunFrames(2);
  EXPECT_EQ(profile->rankingText->text(), "0.2%");  // 40 players at or above 961
  EXPECT_EQ(profile->stars->text(), "14");
  profile_screen::Close();
  pc.SetTotalPoint(2000);
  profile_screen::Open();
  engine_->RunFrames(2);
  EXPECT_EQ(profile->rankingText->text(), "0%");
  EXPECT_EQ(profile->Info.ranking, 1);
}

// Every country's name and every text of the profile draw in each of the eleven languages.
class PickerLanguages : public Pickers, public ::testing::WithParamInterface<int> {};

TEST_P(PickerLanguages, EveryNameHasItsCharacters) {
  LanguageManager::Instance()->SetLanguageType(static_cast<LanguageManager::EnumLanguageType>(GetParam()));
  ASSERT_TRUE(lb::render::UseOffscreen(1080, 1920));
  lb::text::TakeMissingGlyphs();
  CountryList* list = profile_pickers::OpenCountryPicker();
  const int n = static_cast<int>(list->countryName.size());
  for (int i = 0; i < n; i += 8) {
    list->uiList->JumpToIndex(i);
    list->uiList->RefreshItem();
    engine_->RunFrames(1);
  }
  profile_pickers::CloseCountryPicker();
  profile_screen::Open();
  engine_->RunFrames(2);
  std::string missing;
  for (char32_t c : lb::text::TakeMissingGlyphs()) missing += std::to_string(static_cast<unsigned>(c)) + " ";
  EXPECT_EQ(missing, "");
}

INSTANTIATE_TEST_SUITE_P(Languages, PickerLanguages, ::testing::Range(0, 11), [](const auto& info) {
  return std::string(Tessel::Excel2Json::Export::ToString(static_cast<LanguageManager::EnumLanguageType>(info.param)));
});

}  // namespace
