// The lasting coin and star totals and the texts that show them, the beat-map reader's
// file access, and the curve utility.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/storage/encrypted_prefs.h"
#include "engine/storage/player_prefs.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/beat_map.h"
#include "game/gameplay/json_read.h"
#include "game/gameplay/point_count.h"

namespace {

// Checks the stored coin and star totals and the texts that listen to them, then the beat-map
// reader, a curve helper and a pivot change. The fixture opens the preference store in a folder of
// its own and sets a key before it resets the manager, so its tests begin with an empty store and
// StartInit finds nothing written. The later tests do without the fixture and set up what they
// need themselves.
class GameplayTotals : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folder;
    // leftovers under the same id are cleared next.
    dir_ = std::filesystem::temp_directory_path() / ("lanebeat_totals_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(lb::PlayerPrefs::Open(dir_));
    ASSERT_TRUE(lb::EncryptedPrefs::UseKey(std::vector<std::uint8_t>(lb::EncryptedPrefs::kKeySize, 7)));
    // The manager is reached through a static Instance, so totals and callbacks of an earlier test
    // could otherwise carry over.
    CoinStarManager::ResetForTests();
  }
  void TearDown() override {
    lb::PlayerPrefs::Close();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(GameplayTotals, AFreshInstallStartsWith200CoinsAndNoStarsAndWritesAreKept) {
  lb::Engine engine;
  CoinStarManager* m = CoinStarManager::Instance();
  m->StartInit();
  EXPECT_EQ(m->CoinNum(), 200);
  EXPECT_EQ(m->StarNum(), 0);
  m->SetCoinNum(250);
  m->SetStarNum(4);
  // Starting again must read back 250 and 4 instead of putting the first-run 200 and 0 over them.
  m->StartInit();
  EXPECT_EQ(m->CoinNum(), 250);
  EXPECT_EQ(m->StarNum(), 4);
}

TEST_F(GameplayTotals, TotalTextsFollowEveryChangeInRegistrationOrder) {
  lb::Engine engine;
  CoinStarManager* m = CoinStarManager::Instance();
  m->StartInit();
  lb::GameObject* go = lb::GameObject::Create("CoinText");
  auto* text = go->AddComponent<TextSlot>();
  go->AddComponent<SetCoinNum>();
  lb::GameObject* stars = lb::GameObject::Create("StarText");
  auto* starText = stars->AddComponent<TextSlot>();
  stars->AddComponent<SetStarNum>();
  EXPECT_EQ(text->text(), "200");
  EXPECT_EQ(starText->text(), "0");
  std::vector<int> order;
  m->AddCoinCB(&order, [&] { order.push_back(1); });
  m->AddCoinCB(&order, [&] { order.push_back(2); });  // one callback per owner
  m->SetCoinNum(321);
  EXPECT_EQ(text->text(), "321");
  // A lone 1 shows that the second registration for the same owner neither replaced the first nor
  // joined it.
  EXPECT_EQ(order, (std::vector<int>{1}));
  lb::DestroyImmediate(go);
  m->SetCoinNum(5);  // a destroyed text is no longer called
  m->SetStarNum(3);
  EXPECT_EQ(starText->text(), "3");
}

TEST(GameplayJsonRead, ReadsThePersistentFileAndParsesIt) {
  const auto dir = std::filesystem::temp_directory_path() / ("lanebeat_jsonread_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "map.json") << R"([{"time":"500","pressKey":"light"}])"; }
  lb::Application::SetPersistentDataPath(dir.string());
  JsonRead reader;
  reader.ParseENJsonToObj(reader.ReadJsonDataByLocal("/map.json"));
  ASSERT_EQ(reader.rhythms.size(), 1u);
  // The quoted 500 is read as a number and comes out 2000 later.
  EXPECT_FLOAT_EQ(reader.rhythms[0]->time, 2500.f);
  EXPECT_THROW(reader.ReadJsonDataByLocal("/missing.json"), std::runtime_error);
  EXPECT_THROW(reader.ParseENJsonToObj("{}"), BeatMapError);
  std::filesystem::remove_all(dir);
}

TEST(GameplayPointPath, TenPointsOfTheQuadraticCurveWithoutItsStart) {
  GetPointPath path;
  // Point i lies at t = (i + 1) / 10, so index 4 is halfway and index 9 is the end point.
  const auto points = path.GetBeizerList({0, 0, 0}, {1, 2, 0}, {2, 0, 0});
  ASSERT_EQ(points.size(), 10u);
  EXPECT_FLOAT_EQ(points[4].y, 1.f);  // t = 0.5: 2 * 0.5 * 0.5 * 2
  EXPECT_FLOAT_EQ(points[9].x, 2.f);
  EXPECT_FLOAT_EQ(points[9].y, 0.f);
}

}  // namespace

#include "engine/core/rect_transform.h"
#include "game/gameplay/sliders.h"

namespace {

TEST(GameplayPivot, ChangingTheVerticalPivotKeepsTheRectangleInPlace) {
  lb::Engine engine;
  lb::GameObject* canvas = lb::GameObject::CreateUI("Canvas");
  canvas->rectTransform()->SetSizeDelta({1080, 1920});
  lb::GameObject* go = lb::GameObject::CreateUI("Line", canvas->transform());
  auto* rt = go->rectTransform();
  rt->SetSizeDelta({20, 400});
  rt->SetAnchoredPosition({100, 50});
  // With this scale, moving the pivot from height p to 0 has to lower the position by p x 400 x 2;
  // a shift that left out the 2 would show in the corners.
  rt->SetLocalScale({1, 2, 1});
  lb::Vector3 before[4], after[4];
  rt->GetWorldCorners(before);
  Sliders::setPivot(rt, 0);
  rt->GetWorldCorners(after);
  EXPECT_FLOAT_EQ(rt->pivot().y, 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(after[i].x, before[i].x, 1e-3f) << i;
    EXPECT_NEAR(after[i].y, before[i].y, 1e-3f) << i;
  }
}

}  // namespace
