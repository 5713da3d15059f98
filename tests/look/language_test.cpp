// The player's language: chosen from the system language on the first run, kept across
// runs, and the keyed texts that follow it.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "game/look/language_manager.h"
#include "game/look/set_text_str.h"
#include "game/player/stored_keys.h"
#include "game/tables/all_tables.h"
#include "tests/look/look_fixture.h"

namespace {
using L = LanguageManager::EnumLanguageType;

// Follows the player's language from the first choice to the texts on screen. LanguageManager
// picks a language from the stored name or, without one, from the system language; display names
// map to its enum values, and keys map to table texts. SetLanguageType changes the running
// language and the keyed labels, while SetUserLanguage writes the choice that a restart reads
// back. The fixture's Restart keeps the settings folder, so each test can tell the two apart.
TEST_F(LookTest, FirstRunTakesTheSystemLanguageAndStoresIt) {
  struct Case { const char* system; const char* stored; const char* easy; };
  const Case cases[] = {
      {"Spanish", "Spanish", "Fácil"},
      {"ChineseSimplified", "Chinese", "简单"},
      {"ChineseTraditional", "English", "Easy"},  // not in the name table
      {"Russian", "Russian", "Легко"},
      {"Unknown", "English", "Easy"},
  };
  for (const Case& c : cases) {
    Restart(c.system);
    // The key has to go before Instance() is called, because the manager chooses and stores a
    // language only when none is stored.
    Stored::DeleteKey("userLanguage");
    LanguageManager* lm = LanguageManager::Instance();
    // The fallback "NoSet" tells a key that was never written from one that holds a language name.
    EXPECT_EQ(Stored::GetEncryptedString("userLanguage", "NoSet"), c.stored) << c.system;
    EXPECT_EQ(lm->GetValue("Easy"), c.easy) << c.system;
    EXPECT_EQ(lm->systemLanguage, c.system);
  }
}

TEST_F(LookTest, ChosenLanguageSurvivesARestartAndBeatsTheSystemLanguage) {
  LanguageManager* lm = LanguageManager::Instance();
  L chosen;
  ASSERT_TRUE(LanguageManager::LanguageOfShowName("русский", &chosen));
  lm->SetLanguageType(chosen);
  // SetLanguageType alone leaves the store as it was; this second call is what makes the choice
  // outlast the run.
  lm->SetUserLanguage(lm->GetNowLuaguage());
  EXPECT_EQ(Stored::GetEncryptedString("userLanguage", ""), "Russian");
  Restart("Spanish");
  EXPECT_EQ(LanguageManager::Instance()->LanguageType(), L::Russian);
  EXPECT_EQ(LanguageManager::Instance()->GetUserLanguageType(), L::Russian);
  // A stored name nobody knows reads as English.
  Stored::SetEncryptedString("userLanguage", "Klingon");
  // The same manager answered Russian a moment ago, so GetUserLanguageType reads the store on each
  // call and keeps no copy.
  EXPECT_EQ(LanguageManager::Instance()->GetUserLanguageType(), L::English);
}

TEST_F(LookTest, PickerLabelsAreTheElevenDisplayNames) {
  const char* labels[] = {"简体中文", "English", "Português", "Español", "Tiếng Việt", "Deutsch",
                          "Italiano", "Français", "Türkçe", "ประเทศไทย", "русский"};
  // A label's position must equal its enum value, in both directions: "Deutsch" is at index 5, so
  // it must give 5 and 5 must give "Deutsch". Reordering the enum or the names breaks this.
  for (int i = 0; i < 11; ++i) {
    L l;
    ASSERT_TRUE(LanguageManager::LanguageOfShowName(labels[i], &l)) << labels[i];
    EXPECT_EQ(static_cast<int>(l), i);
    EXPECT_EQ(LanguageManager::ShowName(l), labels[i]) << "languageType row " << i;
  }
  L l = L::German;
  // The lookup is case-sensitive: the capital letter makes it miss, and a miss leaves the output
  // argument untouched.
  EXPECT_FALSE(LanguageManager::LanguageOfShowName("Русский", &l));
  EXPECT_EQ(l, L::German);
}

TEST_F(LookTest, UnknownKeysShowThemselves) {
  LanguageManager* lm = LanguageManager::Instance();
  EXPECT_EQ(lm->GetValueToKey("0/1"), "0/1");
  EXPECT_EQ(lm->GetValue("0/1"), "");
  // A number is looked up as a row id. With no such row its digits are shown, while id 0 finds the
  // "Easy" row.
  EXPECT_EQ(lm->GetValueToKey(987654), "987654");
  EXPECT_EQ(lm->GetValueToKey(0), "Easy");
  // The eleven languages are 0 to 10, so 11 is one past the last. Setting the field directly skips
  // SetLanguageType, and GetValue must answer with an empty text.
  lm->m_Language = static_cast<L>(11);
  EXPECT_EQ(lm->GetValue("Easy"), "");
}

TEST_F(LookTest, EveryKeyHasATextInEveryLanguage) {
  const auto& table = Tessel::TableTool::TableHelper::AllTables();
  int rows = 0;
  // Ids are walked from 0 and the walk ends at the first gap. The row count checked afterwards
  // catches an empty table or an early gap, which would otherwise pass unnoticed.
  for (int id = 0; table.language.Has("id", id); ++id, ++rows) {
    const auto& row = table.FindTableLanguageById(id);
    for (int l = 0; l < 11; ++l) EXPECT_FALSE(row.Text(static_cast<L>(l)).empty()) << row.Name << " in " << l;
  }
  EXPECT_GT(rows, 90);
}

TEST_F(LookTest, KeyedTextsFollowTheLanguageUntilTheScreenWritesThemItself) {
  lb::GameObject* a = lb::GameObject::CreateUI("a", nullptr);
  // One label is a TextSlot and the next a plain lb::Text, since SetKeyedText has to serve both.
  auto* slot = a->AddComponent<TextSlot>();
  SetTextStr* keyed = SetKeyedText(a, "RETRY");
  lb::GameObject* b = lb::GameObject::CreateUI("b", nullptr);
  auto* drawn = b->AddComponent<lb::Text>();
  SetKeyedText(b, "0/1");
  lb::GameObject* gone = lb::GameObject::CreateUI("gone", nullptr);
  gone->AddComponent<lb::Text>();
  SetKeyedText(gone, "Easy");
  const size_t callbacks = LanguageManager::Instance()->CallBack.size();
  SetKeyedText(a, "NEXT");  // a second key on the same label adds no callback
  EXPECT_EQ(LanguageManager::Instance()->CallBack.size(), callbacks);
  // Destroyed with its key still set, and a frame is run before the next language change, which
  // must then cope with a label that no longer exists.
  lb::Destroy(gone);
  engine_->RunFrames(1);

  LanguageManager::Instance()->SetLanguageType(L::German);
  EXPECT_EQ(slot->text(), LanguageManager::Instance()->GetValue("NEXT"));
  EXPECT_NE(slot->text(), "NEXT");
  EXPECT_EQ(drawn->text, "0/1");
  EXPECT_EQ(keyed->Key, "NEXT");

  // Text written by the screen differs from what the key last put there, so the change to Thai
  // must leave it alone.
  slot->SetText("3 / 5");
  LanguageManager::Instance()->SetLanguageType(L::Thai);
  EXPECT_EQ(slot->text(), "3 / 5");
}

}  // namespace
