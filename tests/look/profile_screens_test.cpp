// The profile and its pickers opened alone for a returning player from Brazil who wears
// song EN003's cover, as a person looking at them sees them.
#include "tests/look/profile_runs.h"

namespace {

const lb::Color kBrazilGreen{0, 0.55f, 0.27f, 1}, kBrazilYellow{1, 0.8f, 0, 1}, kFrame{1, 0.31f, 0.64f, 1}, kWhite{1, 1, 1, 1},
                kLitRow{0.62f, 0.06f, 0.3f, 1}, kFlagRed{0.82f, 0.1f, 0.17f, 1};

class ProfileScreens : public ProfileRuns {
protected:
  std::shared_ptr<lb::Texture2D> Open(const std::string& screen, const std::string& fixture = "") {
    std::string args = "screen " + screen + " --screenshot " + Shot(screen);
    if (!fixture.empty()) {
      const auto file = dir.path() / "fixture.json";
      std::ofstream(file) << fixture;
      args += " --fixture " + file.string();
    }
    Result r = Lanebeat(args);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    auto t = lb::Texture2D::LoadFile(Shot(screen));
    EXPECT_TRUE(t && t->width() == 1080 && t->height() == 1920);
    return t;
  }
};

TEST_F(ProfileScreens, TheProfileShowsTheFlagTheFramedAvatarAndTheName) {
  auto t = Open("profile");
  ASSERT_TRUE(t);
  const lb::Vector2 flag{-330, 30}, flagSize{132, 88};
  EXPECT_GT(CountIn(*t, flag, flagSize, Near(kBrazilGreen)), 132 * 88 / 4);
  EXPECT_GT(CountIn(*t, flag, flagSize, Near(kBrazilYellow)), 132 * 88 / 10);
  // The lit frame around the cover: its ring alone is about 22,000 pixels.
  EXPECT_GT(CountIn(*t, {0, 330}, {376, 376}, Near(kFrame)), 15000);
  EXPECT_GT(CountIn(*t, {110, 30}, {560, 110}, Near(kWhite)), 1500);  // "Ada Lovelace"
}

TEST_F(ProfileScreens, ACountryWithoutAFlagShowsTheGlobe) {
  auto t = Open("profile", R"({"stored": {"rankingCountry": "ZZ"}})");
  ASSERT_TRUE(t);
  EXPECT_GT(CountIn(*t, {-330, 30}, {132, 88}, [](lb::Color p) { return p.b > p.r + 0.3f && p.b > 0.6f; }), 1500) << "ocean";
  EXPECT_LT(CountIn(*t, {-330, 30}, {132, 88}, Near(kBrazilYellow)), 20);
}

TEST_F(ProfileScreens, TheCountryPickerDrawsFlagsAndLightsTheWornCountryOnly) {
  auto t = Open("country-picker");
  ASSERT_TRUE(t);
  const lb::Vector2 list{-50, -80}, listSize{860, 1460};
  // One row (about 780 x 100) lit: Brazil's.
  const int lit = CountIn(*t, list, listSize, Near(kLitRow));
  EXPECT_GT(lit, 30000);
  EXPECT_LT(lit, 110000);
  EXPECT_GT(CountIn(*t, {-370, -471}, {108, 72}, Near(kBrazilGreen)), 108 * 72 / 4) << "the lit row is Brazil's";
  EXPECT_GT(CountIn(*t, list, listSize, Near(kFlagRed)), 3000) << "the first rows' flags";
}

TEST_F(ProfileScreens, TheAvatarPickerFramesTheWornCoverOnly) {
  auto t = Open("avatar-picker");
  ASSERT_TRUE(t);
  auto framePink = [](lb::Color p) { return p.r > 0.9f && p.g < 0.35f && p.b > 0.3f && p.b < 0.7f; };
  // The first row of covers: EN001, EN002, EN003.
  const float xs[] = {-290, 0, 290};
  for (int i = 0; i < 3; ++i) {
    const int n = CountIn(*t, {xs[i], 463}, {290, 350}, framePink);
    // Every card's edge has a little of the pink; the worn one is framed all round (about 26,000).
    if (i == 2) EXPECT_GT(n, 15000);
    else EXPECT_LT(n, 2000) << "cover " << i;
  }
}

}  // namespace
