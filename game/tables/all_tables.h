#pragma once
// Every design table, built once from the packaged "TableTool/allInOne" text and looked up
// by id or name for the rest of the run.
// The names kept from the design (and the Chinese ones) are glossed in game/NAMES.md.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/task.h"
#include "game/tables/rows.h"

namespace Tessel::Excel2Json::Export {

// A table look-up that cannot be answered (no tables built, wrong mode, bad row class).
class TableToolError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class AllTables {
public:
  TableListAALabel AALabel;
  TableListChallenge Challenge;
  TableListLocalClip localClip;
  TableListLocalCover localCover;
  TableListLocalMusicJson localMusicJson;
  TableListMusicTable MusicTable;
  TableListSkinType SkinType;
  TableListValueExample valueExample;
  TableListArrayExample arrayExample;
  TableListEnumExample enumExample;
  TableListLinkExample linkExample;
  TableListObjectExample objectExample;
  TableListLanguageType languageType;
  TableListLanguage language;
  std::unordered_map<std::string, ITable*> Database;
  static AllTables* _instance;

  AllTables() = default;
  AllTables(const AllTables&) = delete;
  AllTables& operator=(const AllTables&) = delete;

  // Parses the text (throws on malformed input), then Initialize.
  static std::shared_ptr<AllTables> Build(std::string_view json);
  void Initialize();

  ITable& GetTable(const std::string& name) const;  // KeyNotFoundException when missing
  bool HasTable(const std::string& name) const;
  bool HasTableValue(const std::string& table, const std::string& column, const std::string& key) const;
  const ITableValue& GetTableValue(const std::string& table, const std::string& column, const std::string& key) const;
  const ITableValue& GetTableValue(const std::string& table, const std::string& column, int32_t key) const;

  // Link look-ups through the most recent tables. A blank string key yields null without a
  // look-up; array forms keep the keys' places.
  static const ITableValue* GetLink(const std::string& table, const std::string& column, const std::string& key);
  static const ITableValue* GetLink(const std::string& table, const std::string& column, int32_t key);
  static std::vector<const ITableValue*> GetLink(const std::string& table, const std::string& column,
                                                 const std::vector<std::string>& keys);
  static std::vector<const ITableValue*> GetLink(const std::string& table, const std::string& column,
                                                 const std::vector<int32_t>& keys);
  // Typed array forms: TableToolError (invalid cast) when a found row is of another class.
  template <typename T>
  static std::vector<const T*> GetLinks(const std::string& table, const std::string& column, const std::vector<std::string>& keys) {
    return Cast<T>(GetLink(table, column, keys));
  }
  template <typename T>
  static std::vector<const T*> GetLinks(const std::string& table, const std::string& column, const std::vector<int32_t>& keys) {
    return Cast<T>(GetLink(table, column, keys));
  }

#define LB_FIND(Row, field)                                                                             \
  const Table##Row& FindTable##Row##ById(int32_t id) const { return field.GetValue("id", id); }        \
  const Table##Row& FindTable##Row##ByName(const std::string& name) const { return field.GetValue("name", name); }
  LB_FIND(AALabel, AALabel)
  LB_FIND(Challenge, Challenge)
  LB_FIND(LocalClip, localClip)
  LB_FIND(LocalCover, localCover)
  LB_FIND(LocalMusicJson, localMusicJson)
  LB_FIND(MusicTable, MusicTable)
  LB_FIND(SkinType, SkinType)
  LB_FIND(ValueExample, valueExample)
  LB_FIND(ArrayExample, arrayExample)
  LB_FIND(EnumExample, enumExample)
  LB_FIND(LinkExample, linkExample)
  LB_FIND(ObjectExample, objectExample)
  LB_FIND(LanguageType, languageType)
  LB_FIND(Language, language)
#undef LB_FIND

private:
  template <typename T>
  static std::vector<const T*> Cast(const std::vector<const ITableValue*>& rows) {
    std::vector<const T*> out;
    out.reserve(rows.size());
    for (const ITableValue* r : rows) {
      if (r && !dynamic_cast<const T*>(r)) throw TableToolError("invalid cast: linked row is not of the requested class");
      out.push_back(static_cast<const T*>(r));
    }
    return out;
  }
  static AllTables& Instance();
};

}  // namespace Tessel::Excel2Json::Export

namespace Tessel::TableTool {

class TableHelper {
public:
  // The tables, built on first read; TableToolError when they cannot be built.
  static const Excel2Json::Export::AllTables& AllTables();
  static void Build();
  // Builds from "TableTool/allInOne" off the calling frame; faults as Build does. Nothing in
  // the game needs it: the synchronous path is the one used.
  static lb::Task<void> BuildAsync();
  static void CreateAllTable(std::string_view json, bool base64);
  static bool IsBuilt();
  // Forgets the built tables (tests start each case from nothing).
  static void ResetForTests();

  static std::shared_ptr<Excel2Json::Export::AllTables> _allTables;
};

// Standard Base64 to bytes; throws std::invalid_argument on bad input.
std::string DecodeBase64(std::string_view text);

}  // namespace Tessel::TableTool
