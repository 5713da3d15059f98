/*
 * Plain data types for the table rows, with a list class for each. The from_json overloads
 * declared at the end fill a row from JSON, and the lists in AllTables hold the rows. Rows share
 * the base ITableValue, so a link can return a row of any table and have its class checked
 * afterwards; the nested item types lack that base and exist only inside a row. Some rows also
 * give an enum value taken from their Id.
 */
#pragma once
// The row classes of every design table and their list classes. Field names and orders are
// the exported columns; every row starts with Id and Name, the keys of the "id" and "name"
// indexes.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "game/tables/table.h"

namespace Tessel::Excel2Json::Export {

// The numbers are positions in kLanguages and also Ids of the language type table, so renumbering
// one side alone would mix up languages.
enum class EnumLanguageType {
  Chinese = 0, English = 1, Portuguese = 2, Spanish = 3, Vietnamese = 4, German = 5,
  Italian = 6, French = 7, Turkish = 8, Thai = 9, Russian = 10
};
enum class EnumSkinType { DefaultSkin = 0, Basketball = 1, Soccer = 2 };
enum class EnumEnumExample { Weapon = 0, Armor = 1, Accessory = 2, Belt = 3 };

// The returned pointer is to a string literal, so it stays valid and must not be freed.
const char* ToString(EnumLanguageType v);
const char* ToString(EnumSkinType v);
const char* ToString(EnumEnumExample v);

struct TableAALabel : ITableValue {
  int32_t Id = 0;
  // Order is text, so a JSON number in that column is refused.
  std::string Name, LoadPath, Order;
};
struct TableChallenge : ITableValue {
  int32_t Id = 0;
  std::string Name, MissionName;
  int32_t AwardNum = 0;
  // Kept as text: an unknown type is not caught when the table is read.
  std::string MissionType;
  int32_t CountNeeded = 0;
};
struct TableLocalClip : ITableValue {
  int32_t Id = 0;
  std::string Name, LoadPath;
  std::vector<std::string> AALabel;
};
struct TableLocalCover : ITableValue {
  int32_t Id = 0;
  std::string Name, LoadPath;
};
struct TableLocalMusicJson : ITableValue {
  int32_t Id = 0;
  std::string Name, LoadPath;
  std::vector<std::string> AALabel;
};
struct TableMusicTable : ITableValue {
  int32_t Id = 0;
  std::string Name, Pt, Localpath;
};
struct TableSkinType : ITableValue {
  int32_t Id = 0;
  std::string Name, EnumName;
  // The flags are independent of each other and of UnlockCoin, and all three columns must be
  // present even when a flag is false.
  bool UnlockByCoin = false, UnlockByAd = false;
  int32_t UnlockCoin = 0;
  // Taken from Id, not from EnumName: Id 1 gives Basketball whatever the text says. The cast
  // checks nothing, so Ids must stay within 0 to 2.
  EnumSkinType __Enum() const { return static_cast<EnumSkinType>(Id); }
};
struct TableLanguageType : ITableValue {
  int32_t Id = 0;
  std::string Name, EnumName, ShowName;
  // The same rule with Ids 0 to 10, matching EnumLanguageType.
  EnumLanguageType __Enum() const { return static_cast<EnumLanguageType>(Id); }
};

// One language column of a text row.
#define LB_LANGUAGE_ITEM(Lang) \
  struct TableItem##Lang { std::string StringValue; };
// Each language gets its own type, such as TableItemChinese, so an item of one language cannot be
// assigned to another by mistake. The single member mirrors the nested object in the JSON.
LB_LANGUAGE_ITEM(Chinese) LB_LANGUAGE_ITEM(English) LB_LANGUAGE_ITEM(Portuguese) LB_LANGUAGE_ITEM(Spanish)
LB_LANGUAGE_ITEM(Vietnamese) LB_LANGUAGE_ITEM(German) LB_LANGUAGE_ITEM(Italian) LB_LANGUAGE_ITEM(French)
LB_LANGUAGE_ITEM(Turkish) LB_LANGUAGE_ITEM(Thai) LB_LANGUAGE_ITEM(Russian)
#undef LB_LANGUAGE_ITEM

struct TableLanguage : ITableValue {
  int32_t Id = 0;
  std::string Name;
  // A further language needs a member here, an item type, an enum value, a name in kLanguages, a
  // case in Text and a line in from_json.
  TableItemChinese Chinese;
  TableItemEnglish English;
  TableItemPortuguese Portuguese;
  TableItemSpanish Spanish;
  TableItemVietnamese Vietnamese;
  TableItemGerman German;
  TableItemItalian Italian;
  TableItemFrench French;
  TableItemTurkish Turkish;
  TableItemThai Thai;
  TableItemRussian Russian;
  // The text in one language, in EnumLanguageType order.
  const std::string& Text(EnumLanguageType language) const;
};

// The table tool's sample tables: loaded with the others, read by nothing in the game.
struct TableValueExample : ITableValue {
  int32_t Id = 0;
  std::string Name;
  int32_t Int = 0;
  float Float = 0;
  bool Bool = false;
  std::string String;
  int64_t Long = 0;
  double Double = 0;
};
struct TableArrayExample : ITableValue {
  int32_t Id = 0;
  std::string Name;
  std::vector<int32_t> IntArray;
  std::vector<float> FloatArray;
  // vector<bool> packs its elements, so indexing yields a proxy and not a bool&.
  std::vector<bool> BoolArray;
  std::vector<std::string> StringArray;
  std::vector<int64_t> LongArray;
  std::vector<double> DoubleArray;
};
struct TableEnumExample : ITableValue {
  int32_t Id = 0;
  std::string Name;
  EnumEnumExample EnumType = EnumEnumExample::Weapon;
  // Comes from Id, while EnumType is a column of its own, so the two can differ: Id 3 with
  // EnumType "Armor" gives Belt here and Armor there.
  EnumEnumExample __Enum() const { return static_cast<EnumEnumExample>(Id); }
};
struct TableLinkExample : ITableValue {
  int32_t Id = 0;
  // The last three hold the Name of a row in another table, not its Id.
  std::string Name, ValueExample, ArrayExample, EnumExample;
  // The linked rows; null for a blank link or a row of another class.
  const TableValueExample* ValueExampleLink() const;
  // Looked up afresh on each call. The row belongs to its table, so the pointer must not be kept
  // once the tables are reset or replaced.
  const TableArrayExample* ArrayExampleLink() const;
  const TableEnumExample* EnumExampleLink() const;
};
struct TableItemVector3 {
  float X = 0, Y = 0, Z = 0;
};
// The extra level follows the JSON, where the list sits under a "Vector3" key inside its own
// object.
struct TableItemVector3Array {
  std::vector<TableItemVector3> Vector3;
};
struct TableObjectExample : ITableValue {
  int32_t Id = 0;
  std::string Name;
  TableItemVector3 Vector3;
  TableItemVector3Array Vector3Array;
};

// LB_TABLE_LIST(Challenge) makes TableListChallenge, a list of TableChallenge; all its behaviour
// comes from the template.
#define LB_TABLE_LIST(Row) \
  class TableList##Row : public TableList<Table##Row> {};
LB_TABLE_LIST(AALabel) LB_TABLE_LIST(Challenge) LB_TABLE_LIST(LocalClip) LB_TABLE_LIST(LocalCover)
LB_TABLE_LIST(LocalMusicJson) LB_TABLE_LIST(MusicTable) LB_TABLE_LIST(SkinType) LB_TABLE_LIST(ValueExample)
LB_TABLE_LIST(ArrayExample) LB_TABLE_LIST(EnumExample) LB_TABLE_LIST(LinkExample) LB_TABLE_LIST(ObjectExample)
LB_TABLE_LIST(LanguageType) LB_TABLE_LIST(Language)
#undef LB_TABLE_LIST

void from_json(const nlohmann::json& j, TableAALabel& r);
// nlohmann finds these by argument-dependent look-up, so each must stay in the namespace of its
// row type.
void from_json(const nlohmann::json& j, TableChallenge& r);
void from_json(const nlohmann::json& j, TableLocalClip& r);
void from_json(const nlohmann::json& j, TableLocalCover& r);
void from_json(const nlohmann::json& j, TableLocalMusicJson& r);
void from_json(const nlohmann::json& j, TableMusicTable& r);
void from_json(const nlohmann::json& j, TableSkinType& r);
void from_json(const nlohmann::json& j, TableLanguageType& r);
void from_json(const nlohmann::json& j, TableLanguage& r);
void from_json(const nlohmann::json& j, TableValueExample& r);
void from_json(const nlohmann::json& j, TableArrayExample& r);
void from_json(const nlohmann::json& j, TableEnumExample& r);
void from_json(const nlohmann::json& j, TableLinkExample& r);
// Used for a single vector and for each element of a vector list.
void from_json(const nlohmann::json& j, TableItemVector3& r);
void from_json(const nlohmann::json& j, TableItemVector3Array& r);
void from_json(const nlohmann::json& j, TableObjectExample& r);

}  // namespace Tessel::Excel2Json::Export
