// The profile: the all-time place among the "All" records, and the identity edits.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "game/look/personal_info.h"
#include "game/player/stored_keys.h"
#include "tests/look/look_fixture.h"

namespace {

RankingInfo Row(const char* id, int total) {
  RankingInfo r;
  r.userId = id;
  r.totalPoint = total;
  return r;
}

TEST(FindSelfRanking, PlacesThePlayerBeforeTheFirstLowerOtherOrAtTheirOwnRecord) {
  struct Case { const char* name; RankingInfos list; int points; int ranking; double selfranking; };
  RankingInfos many;
  for (int i = 0; i < 150; ++i) many.push_back(Row(("p" + std::to_string(i)).c_str(), 100000 - i));
  const Case cases[] = {
      {"empty list: first", {}, 50, 1, 0},
      {"before the first lower", {Row("a", 90), Row("b", 70), Row("c", 10)}, 80, 2, 0},
      {"equal totals stay ahead", {Row("a", 80), Row("b", 80), Row("c", 10)}, 80, 3, 0},
      {"own earlier record comes first", {Row("a", 90), Row("me", 85), Row("b", 84)}, 50, 2, 0},
      {"after the last row", {Row("a", 90), Row("b", 70)}, 5, 3, 0},
  };
  for (const Case& c : cases) {
    RankingInfo self = Row("me", 0);
    FindSelfRanking(c.list, c.points, self);
    EXPECT_EQ(self.ranking, c.ranking) << c.name;
    EXPECT_DOUBLE_EQ(self.selfranking, c.selfranking) << c.name;
    EXPECT_EQ(self.totalPoint, c.points) << c.name;
  }
  RankingInfo self = Row("me", 0);
  FindSelfRanking(many, 10, self);
  EXPECT_EQ(self.ranking, 0);
  EXPECT_GT(self.selfranking, 0);
  RankingInfo mid = Row("me", 0);
  FindSelfRanking(many, 100000 - 40 + 1, mid);  // 40 rows ahead
  EXPECT_EQ(mid.ranking, 41);
  EXPECT_DOUBLE_EQ(mid.selfranking, 0.2);
}

TEST_F(LookTest, ABlankNameKeepsThePreviousOneAndChoicesAreStored) {
  lb::GameObject* go = lb::GameObject::Create("PersonalInfo");
  auto* p = go->AddComponent<PersonalInfo>();
  p->EditName("Ada");
  p->EditName("   ");
  EXPECT_EQ(Stored::GetEncryptedString("userName", ""), "Ada");
  EXPECT_EQ(p->Info.userName, "Ada");
  p->EditCountry("FR");
  p->EditAvatar("EN002");
  p->EditAvatar("");
  EXPECT_EQ(Stored::GetEncryptedString("rankingCountry", ""), "FR");
  EXPECT_EQ(Stored::GetEncryptedString("rankingAvatar", ""), "EN002");
  EXPECT_EQ(p->Info.head, "EN002");
}

}  // namespace
