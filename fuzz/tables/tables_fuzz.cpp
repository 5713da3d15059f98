// Outside bytes as the packaged table text (JSON and Base64 forms) and as a song table: a
// malformed text may be refused, never crash or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/music/music_info.h"
#include "game/tables/all_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  using Tessel::Excel2Json::Export::AllTables;
  try {
    auto tables = AllTables::Build(text);
    // Every index entry must point at a row.
    for (const auto& row : tables->language.Data) (void)tables->FindTableLanguageByName(row.Name);
    for (const auto& row : tables->Challenge.Data) (void)tables->FindTableChallengeById(row.Id);
  } catch (const std::exception&) {
  }
  try {
    (void)Tessel::TableTool::DecodeBase64(text);
  } catch (const std::exception&) {
  }
  try {
    auto j = nlohmann::json::parse(text);
    if (j.is_array())
      for (const auto& r : j) {
        MusicInfo info = r.get<MusicInfo>();
        (void)info.UnlockType();
        (void)info.UnlockCost();
        (void)info.Contain("a");
      }
  } catch (const std::exception&) {
  }
  AllTables::_instance = nullptr;
  return 0;
}
