#include "game/economy/economy_text.h"

#include "game/tables/all_tables.h"

std::string economy::Text(const std::string& key) {
  if (TextLookup) return TextLookup(key);
  const auto& table = Tessel::TableTool::TableHelper::AllTables();
  return table.language.Has("name", key) ? table.FindTableLanguageByName(key).English.StringValue : key;
}
