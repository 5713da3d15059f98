// The level's grade words and the loading word, drawn in the player's language.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/content/resources.h"
#include "engine/core/application.h"
#include "engine/render/font.h"
#include "engine/render/render_device.h"
#include "engine/ui/text.h"
#include "game/gameplay/point_count.h"
#include "game/look/language_manager.h"
#include "game/scenes/level_sim.h"
#include "tests/gameplay/fixtures.h"

namespace {
using L = LanguageManager::EnumLanguageType;

// Checks the words a level shows its player, in the languages given as parameters, and how a word
// is cut into letters. The parameterised test starts a level, sets the language, reports a grade
// to PointCount and compares the drawn word with the table's text, then takes a screenshot to look
// for missing glyphs. The letter test needs no level: it calls LanguageManager's static functions
// directly.
class LevelWords : public ::testing::TestWithParam<L> {};

TEST_P(LevelWords, GradeWordsAreTheLanguagesOwn) {
  lb::Resources::SetContentDir(std::string(LB_BINARY_DIR) + "/content");
  lb::Screen::SetSize(540, 960);
  LevelSimOptions o;
  o.beatMapJson = Fixture("plain.json");
  o.withArt = true;
  LevelHarness level(o);
  LanguageManager* lm = LanguageManager::Instance();
  lm->SetLanguageType(GetParam());
  level.StartWithDrag();
  level.RunFrames(30);
  ASSERT_TRUE(lb::render::UseOffscreen(540, 960));
  // Both pointers are followed on the next line, so the test has to stop here if either is null.
  ASSERT_TRUE(PointCount::pointCount && PointCount::pointCount->evaluation);
  lb::Transform* found = PointCount::pointCount->evaluation->transform()->Find("EvaluationText");
  ASSERT_TRUE(found);
  lb::GameObject* word = found->gameObject();
  const std::string lang = Tessel::Excel2Json::Export::ToString(GetParam());
  for (const char* grade : {"perfect", "great"}) {
    PointCount::pointCount->addPoint(0, grade, true);
    // The word is read only after a frame has run, so the grade has had an update in which to
    // reach the label.
    level.RunFrames(1);
    // The grade is a C string; without the std::string, == would compare addresses and not
    // characters.
    const std::string key = grade == std::string("perfect") ? "PERFECT" : "GREAT";
    EXPECT_EQ(word->GetComponent<lb::Text>()->text, lm->GetValue(key)) << grade;
    // Fails if the table merely repeats the key, which the comparison above would accept.
    EXPECT_NE(lm->GetValue(key), key);
    lb::text::TakeMissingGlyphs();
    // Grade and language are both in the name, so the four pictures from two grades in two
    // languages don't overwrite each other.
    const std::string shot = std::string(LB_BINARY_DIR) + "/screens/level_" + grade + "_" + lang + ".png";
    std::filesystem::create_directories(std::filesystem::path(shot).parent_path());
    ASSERT_TRUE(lb::render::SaveScreenshot(shot));
    EXPECT_TRUE(lb::text::TakeMissingGlyphs().empty()) << shot;
  }
}

// The language name becomes part of the test's name, so a failure shows which language it was.
INSTANTIATE_TEST_SUITE_P(Languages, LevelWords, ::testing::Values(L::Russian, L::Thai),
                         [](const auto& info) { return std::string(Tessel::Excel2Json::Export::ToString(info.param)); });

TEST(LoadingLetters, MarksStayOnTheirLetter) {
  struct Case { const char* word; std::vector<std::string> letters; };
  // Combining marks join the letter before them: the nine code points of the Thai word make seven
  // letters, as two of them are marks. The vowel written before its consonant stands alone, a
  // space counts as a letter, and an empty word gives an empty list.
  const Case cases[] = {
      {"Loading", {"L", "o", "a", "d", "i", "n", "g"}},
      {"加载中", {"加", "载", "中"}},
      {"กำลังโหลด", {"กำ", "ลั", "ง", "โ", "ห", "ล", "ด"}},
      {"Đang tải", {"Đ", "a", "n", "g", " ", "t", "ả", "i"}},
      {"e\u0301t\u00e9", {"e\u0301", "t", "\u00e9"}},  // an accent written apart stays on its e
      {"Загрузка", {"З", "а", "г", "р", "у", "з", "к", "а"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageManager::Letters(c.word), c.letters) << c.word;
  EXPECT_TRUE(LanguageManager::IsWideLetter("载"));
  // Thai is outside ASCII yet not wide, so wideness can't be judged by how many bytes a letter
  // takes.
  EXPECT_FALSE(LanguageManager::IsWideLetter("ก"));
  EXPECT_FALSE(LanguageManager::IsWideLetter("L"));
}

}  // namespace
