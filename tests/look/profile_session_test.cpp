// A player names themself, picks a flag and an avatar on the profile, and finds all three
// again after a restart, on the profile and on their own ranking row.
#include "tests/look/profile_runs.h"

namespace {

const lb::Color kJapanRed{0.82f, 0.1f, 0.17f, 1}, kWhite{1, 1, 1, 1};

TEST_F(ProfileRuns, NameFlagAndAvatarChosenOnTheProfileSurviveARestart) {
  Result first = Script("first",
                        "wait-scene MainGame\n"
                        "expect-no Profile\n"  // a new player's home keeps to the guide
                        "play perfect\n"
                        "tap-text HOME\n"
                        "wait-scene MainGame 30\n"
                        "tap ProfileEntry\n"
                        "wait 1\n"
                        "expect All-time top\n"
                        "tap username\n"
                        "clear\n"
                        "type Ada\n"
                        "key return\n"
                        "wait 0.3\n"
                        // a name of spaces, then an empty one: both keep Ada
                        "tap username\n"
                        "clear\n"
                        "type \"   \"\n"
                        "key return\n"
                        "wait 0.3\n"
                        "tap username\n"
                        "clear\n"
                        "key return\n"
                        "wait 0.3\n"
                        "expect Ada\n"
                        "tap countryBtn\n"
                        "wait 0.5\n"
                        "expect Choose your country\n"
                        "reveal Japan\n"
                        "tap-text Japan\n"
                        "wait 0.5\n"
                        "expect-no Choose your country\n"
                        "tap avatarBtn\n"
                        "wait 0.5\n"
                        "tap EN005\n"
                        "wait 0.5\n"
                        "expect-no Choose your avatar\n"
                        "pref userName\n"
                        "pref rankingCountry\n"
                        "pref rankingAvatar\n");
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_NE(first.out.find(R"({"pref":"userName","value":"Ada"})"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find(R"({"pref":"rankingCountry","value":"JP"})"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find(R"({"pref":"rankingAvatar","value":"EN005"})"), std::string::npos) << first.out;

  Result again = Script("again",
                        "wait-scene MainGame\n"
                        "tap ProfileEntry\n"
                        "wait 1\n"
                        "expect Ada\n"
                        "shot " + Shot("profile") + "\n"
                        "key Escape\n"
                        "wait 0.5\n"
                        "expect-no All-time top\n"
                        "tap ranking\n"
                        "wait 2\n"
                        "expect Month\n"
                        "shot " + Shot("ranking") + "\n"
                        // the own row's flag is its country button, by the same name
                        "tap countryBtn\n"
                        "wait 0.5\n"
                        "expect Choose your country\n");
  ASSERT_EQ(again.code, 0) << again.err;
  auto profile = lb::Texture2D::LoadFile(Shot("profile"));
  auto ranking = lb::Texture2D::LoadFile(Shot("ranking"));
  ASSERT_TRUE(profile && ranking);
  // Japan's flag: a red disc on white, on the profile's country button and the own row.
  struct Flag { const lb::Texture2D* shot; lb::Vector2 centre, size; };
  for (const Flag& f : {Flag{profile.get(), {-330, 30}, {132, 88}}, Flag{ranking.get(), {-295, -635}, {78, 52}}}) {
    const float area = f.size.x * f.size.y;
    EXPECT_GT(CountIn(*f.shot, f.centre, f.size, Near(kJapanRed)), area * 0.15f);
    EXPECT_GT(CountIn(*f.shot, f.centre, f.size, Near(kWhite)), area * 0.4f);
  }
  // The own row wears Glasswing's cover, whatever its colours: the middle of the row's picture
  // matches the middle of the packaged cover, and no other song's.
  auto meanOf = [](const lb::Texture2D& t, int x0, int y0, int x1, int y1) {
    lb::Color m{0, 0, 0, 0};
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const lb::Color p = t.GetPixel(x, y);
        m = {m.r + p.r, m.g + p.g, m.b + p.b, 1};
      }
    const float n = static_cast<float>((x1 - x0) * (y1 - y0));
    return lb::Color{m.r / n, m.g / n, m.b / n, 1};
  };
  auto coverMean = [&](const std::string& id) {
    auto cover = lb::Texture2D::LoadFile(std::string(LB_BINARY_DIR) + "/content/remote/fm/" + id + ".png");
    if (!cover) return lb::Color{-1, -1, -1, 1};
    const int w = cover->width(), h = cover->height();
    return meanOf(*cover, w / 4, h / 4, w * 3 / 4, h * 3 / 4);
  };
  auto distance = [](lb::Color a, lb::Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); };
  const lb::Color shown = meanOf(*ranking, 540 - 185 - 24, 960 + 635 - 24, 540 - 185 + 24, 960 + 635 + 24);
  const float own = distance(shown, coverMean("EN005"));
  EXPECT_LT(own, 0.25f);
  for (const char* other : {"EN001", "EN002", "EN003", "EN004", "EN006", "EN007", "EN008"})
    EXPECT_LT(own, distance(shown, coverMean(other))) << other;
}

}  // namespace
