// The language drop-down and the settings labels that follow a language change made
// anywhere while the screen is open.
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/render/font.h"
#include "engine/render/render_device.h"
#include "engine/ui/text.h"
#include "game/flow/flow_ui.h"
#include "game/look/language_dropdown.h"
#include "game/look/setting.h"
#include "game/player/stored_keys.h"
#include "tests/look/look_fixture.h"

namespace {
using L = LanguageManager::EnumLanguageType;

// Drives LanguageManager from the settings screen and checks that what the screen displays keeps
// up. Both tests build the screen on a canvas and run two frames before touching it. The first
// opens the about panel and feeds labels to its drop-down, then checks the language, the closed
// list, the caption and the untouched stored choice; the second changes the language directly and
// reads the open screen's labels.
TEST_F(LookTest, DropdownSwitchesBetweenEnglishAndChineseForTheRunOnly) {
  ASSERT_TRUE(lb::render::UseOffscreen(1080, 1920));
  Setting* s = BuildSettingScreen(flow_ui::Canvas("SettingCanvas", 20));
  engine_->RunFrames(2);
  s->ClickAbout();
  LanguageDropdown* d = s->about->GetComponentInChildren<LanguageDropdown>();
  ASSERT_TRUE(d);
  LanguageManager* lm = LanguageManager::Instance();
  // Read before any choice is made, so the comparison after the loop shows that the drop-down
  // changed only the running game's language.
  const std::string stored = Stored::GetEncryptedString("userLanguage", "");
  struct Case { const char* label; L from, to; };
  // Each row starts from a language that its label would move away from. "Deutsch" is a valid
  // display name, yet Russian must stay Russian, so the drop-down itself turns it down.
  const Case cases[] = {
      {"简体中文", L::English, L::Chinese},
      {"English", L::Chinese, L::English},
      {"Deutsch", L::Russian, L::Russian},  // not offered here: nothing changes
      {"", L::Thai, L::Thai},
  };
  for (const Case& c : cases) {
    lm->SetLanguageType(c.from);
    d->Show();
    d->OnValueChanged(c.label);
    EXPECT_EQ(lm->LanguageType(), c.to) << c.label;
    EXPECT_FALSE(d->list->activeSelf());
    EXPECT_EQ(d->captionText->text(), LanguageManager::ShowName(c.to) + "  ▾");
  }
  EXPECT_EQ(Stored::GetEncryptedString("userLanguage", ""), stored);

  lm->SetLanguageType(L::Chinese);
  d->Show();
  engine_->RunFrames(3);
  // Empties the record of missing glyphs, so what is found after the screenshot comes from drawing
  // this open list.
  lb::text::TakeMissingGlyphs();
  const std::string shot = (data_ / "dropdown.png").string();
  ASSERT_TRUE(lb::render::SaveScreenshot(shot));
  EXPECT_TRUE(lb::text::TakeMissingGlyphs().empty()) << shot;
}

TEST_F(LookTest, VersionAndLanguageLabelsFollowAChangeWhileTheScreenIsOpen) {
  Setting* s = BuildSettingScreen(flow_ui::Canvas("SettingCanvas", 20));
  engine_->RunFrames(2);
  LanguageManager* lm = LanguageManager::Instance();
  for (L lang : {L::German, L::Thai, L::English}) {
    lm->SetLanguageType(lang);
    // No frame runs after the change, so the labels have to be rewritten within SetLanguageType
    // itself.
    EXPECT_EQ(s->version->text(), lm->GetValue("Version") + " " + lb::Application::version());
    EXPECT_EQ(s->nowLanguage->text(), LanguageManager::ShowName(lang));
  }
  // GetValue gives an empty text for an unknown key, which would let the comparisons above pass
  // without a real word.
  EXPECT_NE(lm->GetValue("Version"), "");
}

}  // namespace
