// The language table's texts: every row is translated, and a keyed text with places keeps
// its values through a language change.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "game/gameplay/view_slots.h"
#include "game/look/language_manager.h"
#include "game/look/set_text_str.h"
#include "game/tables/all_tables.h"
#include "tests/look/look_fixture.h"

namespace {
using L = LanguageManager::EnumLanguageType;

TEST_F(LookTest, EveryRowIsTranslatedNotCopied) {
  const auto& table = Tessel::TableTool::TableHelper::AllTables();
  ASSERT_GT(table.language.Data.size(), 100u);
  for (const auto& row : table.language.Data) {
    const std::string english = row.Text(L::English);
    int copies = 0;
    for (int l = 0; l < 11; ++l) {
      EXPECT_FALSE(row.Text(static_cast<L>(l)).empty()) << row.Name << " in " << l;
      if (l != static_cast<int>(L::English) && row.Text(static_cast<L>(l)) == english) ++copies;
    }
    // A word may be borrowed by several languages ("Normal", "Avatar"); a row left in
    // English everywhere is untranslated.
    EXPECT_LT(copies, 8) << row.Name;
    EXPECT_EQ(table.language.Has("name", row.Name), true) << row.Name;
  }
}

TEST_F(LookTest, PlacesKeepTheirValuesThroughALanguageChange) {
  lb::GameObject* go = lb::GameObject::CreateUI("Detail", nullptr);
  auto* slot = go->AddComponent<TextSlot>();
  LanguageManager* lm = LanguageManager::Instance();
  SetKeyedText(go, "Song Not Loaded", {"Neon Harbor"});
  EXPECT_EQ(slot->text(), "Neon Harbor could not be loaded yet");
  lm->SetLanguageType(L::German);
  EXPECT_EQ(slot->text(), "Neon Harbor konnte noch nicht geladen werden");
  // The same label keyed again without places drops the old values.
  SetKeyedText(go, "Content Unreadable");
  EXPECT_EQ(slot->text(), lm->GetValue("Content Unreadable"));
  // A key that is not in the table shows itself, its places filled.
  SetKeyedText(go, "{0}/{1}", {"2", "3"});
  EXPECT_EQ(slot->text(), "2/3");
  SetKeyedText(go, "{1} unbalanced {", {"x"});
  EXPECT_EQ(slot->text(), "{1} unbalanced {");
}

}  // namespace
