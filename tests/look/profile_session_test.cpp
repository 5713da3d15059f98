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
                        "shot " + Shot("ranking") + "\n");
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
  // The own row wears Glasswing's teal cover over its violet background.
  EXPECT_GT(CountIn(*ranking, {-185, -635}, {96, 96}, [](lb::Color p) { return p.g > p.b + 0.05f; }), 96 * 96 / 3);
}

}  // namespace
