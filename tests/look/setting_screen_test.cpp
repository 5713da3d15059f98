// The settings screen in each of the eleven languages: every text is the language's own and
// every character of it has a face on this machine (no missing-glyph boxes).
#include <gtest/gtest.h>
#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/render/font.h"
#include "engine/render/render_device.h"
#include "engine/ui/text.h"
#include "game/flow/flow_ui.h"
#include "game/look/setting.h"
#include "game/music/sound_manager.h"
#include "game/player/stored_keys.h"
#include "tests/look/look_fixture.h"

namespace {
using L = LanguageManager::EnumLanguageType;

std::string Hex(const std::vector<char32_t>& cps) {
  std::string s;
  for (char32_t c : cps) s += fmt::format("U+{:04X} ", static_cast<unsigned>(c));
  return s;
}

class SettingScreen : public LookTest, public ::testing::WithParamInterface<int> {};

TEST_P(SettingScreen, DrawsEveryTextInTheLanguage) {
  const L lang = static_cast<L>(GetParam());
  LanguageManager::Instance()->SetLanguageType(lang);
  ASSERT_TRUE(lb::render::UseOffscreen(1080, 1920));
  lb::text::TakeMissingGlyphs();
  Setting* s = BuildSettingScreen(flow_ui::Canvas("SettingCanvas", 20));
  engine_->RunFrames(40);
  const std::string shot = (data_ / "settings.png").string();
  ASSERT_TRUE(lb::render::SaveScreenshot(shot));
  EXPECT_EQ(Hex(lb::text::TakeMissingGlyphs()), "") << shot;
  auto textOf = [&](const char* path) {
    lb::Transform* t = s->transform()->Find(path);
    return t ? t->GetComponent<lb::Text>()->text : std::string("(none)");
  };
  LanguageManager* lm = LanguageManager::Instance();
  EXPECT_EQ(textOf("SettingList/Title"), lm->GetValue("Settings"));
  EXPECT_EQ(textOf("SettingList/Rows/Sound/Label"), lm->GetValue("Sound"));
  EXPECT_EQ(s->nowLanguage->text(), LanguageManager::ShowName(lang));
  // The language page's entries are all eleven labels, whatever the language.
  s->ClickLanguage();
  engine_->RunFrames(2);
  EXPECT_EQ(Hex(lb::text::TakeMissingGlyphs()), "");
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingScreen, ::testing::Range(0, 11), [](const auto& info) {
  return std::string(Tessel::Excel2Json::Export::ToString(static_cast<L>(info.param)));
});

TEST_F(LookTest, ACharacterNoFontHasIsReported) {
  ASSERT_TRUE(lb::render::UseOffscreen(1080, 1920));
  lb::text::TakeMissingGlyphs();
  TextSlot* l = flow_ui::Label("Odd", flow_ui::Canvas("C"), {0, 0}, "A\U000F0001B");
  (void)l;
  engine_->RunFrames(2);
  EXPECT_EQ(Hex(lb::text::TakeMissingGlyphs()), "U+F0001 ");
}

TEST_F(LookTest, SwitchesFlipTheStoredFlagsAndSoundSilencesEffects) {
  SoundManager* sm = SoundManager::Instance();
  sm->Init();
  Setting* s = BuildSettingScreen(flow_ui::Canvas("SettingCanvas", 20));
  engine_->RunFrames(2);
  EXPECT_TRUE(Stored::GetFlag("isEffect", true));
  s->ClickSound();
  s->ClickVibration();
  engine_->RunFrames(30);
  EXPECT_FALSE(Stored::GetFlag("isEffect", true));
  EXPECT_FALSE(Stored::GetFlag("isVibration", true));
  auto* fill = dynamic_cast<lb::RectTransform*>(s->seBtn->GetChild(0));
  auto* knob = dynamic_cast<lb::RectTransform*>(s->seBtn->GetChild(1));
  EXPECT_FLOAT_EQ(fill->sizeDelta().x, 60);
  EXPECT_FLOAT_EQ(knob->anchoredPosition().x, -44);
  ASSERT_TRUE(sm->effSoucesPar);
  EXPECT_FALSE(sm->effSoucesPar->activeSelf());
  s->ClickSound();
  engine_->RunFrames(30);
  EXPECT_TRUE(sm->effSoucesPar->activeSelf());
  EXPECT_FLOAT_EQ(fill->sizeDelta().x, 147);
  EXPECT_FLOAT_EQ(knob->anchoredPosition().x, 44);
}

TEST_F(LookTest, PickingRussianStoresItAndRelabelsTheScreen) {
  Setting* s = BuildSettingScreen(flow_ui::Canvas("SettingCanvas", 20));
  engine_->RunFrames(2);
  s->ClickLanguage();
  LanguageUIItem* ru = nullptr;
  for (LanguageUIItem* e : s->language->GetComponentsInChildren<LanguageUIItem>())
    if (e->str == "русский") ru = e;
  ASSERT_TRUE(ru);
  ru->OnChangeLanguage();
  EXPECT_EQ(Stored::GetEncryptedString("userLanguage", ""), "Russian");
  EXPECT_EQ(s->nowLanguage->text(), "русский");
  EXPECT_EQ(s->transform()->Find("SettingList/Title")->GetComponent<lb::Text>()->text,
            LanguageManager::Instance()->GetValue("Settings"));
  EXPECT_NE(LanguageManager::Instance()->GetValue("Settings"), "Settings");
}

}  // namespace
