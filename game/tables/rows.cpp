#include "game/tables/rows.h"

#include "game/tables/all_tables.h"

namespace Tessel::Excel2Json::Export {
namespace {

template <typename E, size_t N>
E EnumFrom(const nlohmann::json& j, const char* const (&names)[N], const char* what) {
  if (j.is_number_integer()) {
    const auto v = j.get<int64_t>();
    if (v >= 0 && v < static_cast<int64_t>(N)) return static_cast<E>(v);
  } else if (j.is_string()) {
    const auto s = j.get<std::string>();
    for (size_t i = 0; i < N; ++i)
      if (s == names[i]) return static_cast<E>(i);
  }
  throw std::invalid_argument(std::string("not a ") + what + ": " + j.dump());
}

const char* const kLanguages[] = {"Chinese", "English", "Portuguese", "Spanish", "Vietnamese", "German",
                                  "Italian", "French", "Turkish", "Thai", "Russian"};
const char* const kSkins[] = {"DefaultSkin", "Basketball", "Soccer"};
const char* const kExamples[] = {"Weapon", "Armor", "Accessory", "Belt"};

template <typename T>
const T* LinkOf(const char* table, const std::string& key) {
  return dynamic_cast<const T*>(AllTables::GetLink(table, "name", key));
}

}  // namespace

const char* ToString(EnumLanguageType v) { return kLanguages[static_cast<int>(v)]; }
const char* ToString(EnumSkinType v) { return kSkins[static_cast<int>(v)]; }
const char* ToString(EnumEnumExample v) { return kExamples[static_cast<int>(v)]; }

const std::string& TableLanguage::Text(EnumLanguageType l) const {
  switch (l) {
    case EnumLanguageType::Chinese: return Chinese.StringValue;
    case EnumLanguageType::English: return English.StringValue;
    case EnumLanguageType::Portuguese: return Portuguese.StringValue;
    case EnumLanguageType::Spanish: return Spanish.StringValue;
    case EnumLanguageType::Vietnamese: return Vietnamese.StringValue;
    case EnumLanguageType::German: return German.StringValue;
    case EnumLanguageType::Italian: return Italian.StringValue;
    case EnumLanguageType::French: return French.StringValue;
    case EnumLanguageType::Turkish: return Turkish.StringValue;
    case EnumLanguageType::Thai: return Thai.StringValue;
    case EnumLanguageType::Russian: return Russian.StringValue;
  }
  return English.StringValue;
}

const TableValueExample* TableLinkExample::ValueExampleLink() const { return LinkOf<TableValueExample>("valueExample", ValueExample); }
const TableArrayExample* TableLinkExample::ArrayExampleLink() const { return LinkOf<TableArrayExample>("arrayExample", ArrayExample); }
const TableEnumExample* TableLinkExample::EnumExampleLink() const { return LinkOf<TableEnumExample>("enumExample", EnumExample); }

void from_json(const nlohmann::json& j, TableAALabel& r) {
  j.at("Id").get_to(r.Id); j.at("Name").get_to(r.Name); j.at("LoadPath").get_to(r.LoadPath); j.at("Order").get_to(r.Order);
}
void from_json(const nlohmann::json& j, TableChallenge& r) {
  j.at("Id").get_to(r.Id); j.at("Name").get_to(r.Name); j.at("MissionName").get_to(r.MissionName);
  j.at("AwardNum").get_to(r.AwardNum); j.at("MissionType").get_to(r.MissionType); j.at("CountNeeded").get_to(r.CountNeeded);
}
void from_json(const nlohmann::json& j, TableLocalClip& r) {
  j.at("Id").get_to(r.Id); j.at("Name").get_to(r.Name); j.at("LoadPath").get_to(r.LoadPath); j.at("AALabel").get_to(r.AALabel);
}
void from_json(const nlohmann::json& j, TableLocalCover& r) {
  j.at("Id").get_to(r.Id); j.at("Name").get_to(r.Name); j.at("LoadPath").get_to(r.LoadPath);
}
void from_json(const nlohmann::json& j, TableLocalMusicJson& r) {
  j.at("Id").get_to(r.Id); j.at("Name").get_to(r.Name); j.at("LoadPath").get_to(r.LoadPath); j.at("AALabel").get_to(r.AALabel);
}
void from_json(const nlohmann::json& j, TableMusicTable& r) {
  j.at("Id").get_to(r.Id); j.at("Name").get_to(r.Name); j.at("Pt").get_to(r.Pt); j.at("Localpath").get_to(r.Localpath);
}
void from_json(const nlohmann::json& j, TableSkinType& r) {
  j.at("Id").get_to(r.Id); j.at("Name").get_to(r.Name); j.at("EnumName").get_to(r.EnumName);
  j.at("UnlockByCoin").get_to(r.UnlockByCoin); j.at("UnlockByAd").get_to(r.UnlockByAd); j.at("UnlockCoin").get_to(r.UnlockCoin);
}
void from_json(const nlohmann::json& j, TableLanguageType& r) {
  j.at("Id").get_to(r.Id); j.at("Name").get_to(r.Name); j.at("EnumName").get_to(r.EnumName); j.at("ShowName").get_to(r.ShowName);
}
void from_json(const nlohmann::json& j, TableLanguage& r) {
  j.at("Id").get_to(r.Id);
  j.at("Name").get_to(r.Name);
  j.at("Chinese").at("StringValue").get_to(r.Chinese.StringValue);
  j.at("English").at("StringValue").get_to(r.English.StringValue);
  j.at("Portuguese").at("StringValue").get_to(r.Portuguese.StringValue);
  j.at("Spanish").at("StringValue").get_to(r.Spanish.StringValue);
  j.at("Vietnamese").at("StringValue").get_to(r.Vietnamese.StringValue);
  j.at("German").at("StringValue").get_to(r.German.StringValue);
  j.at("Italian").at("StringValue").get_to(r.Italian.StringValue);
  j.at("French").at("StringValue").get_to(r.French.StringValue);
  j.at("Turkish").at("StringValue").get_to(r.Turkish.StringValue);
  j.at("Thai").at("StringValue").get_to(r.Thai.StringValue);
  j.at("Russian").at("StringValue").get_to(r.Russian.StringValue);
}
void from_json(const nlohmann::json& j, TableValueExample& r) {
  j.at("Id").get_to(r.Id); j.at("Name").get_to(r.Name); j.at("Int").get_to(r.Int); j.at("Float").get_to(r.Float);
  j.at("Bool").get_to(r.Bool); j.at("String").get_to(r.String); j.at("Long").get_to(r.Long); j.at("Double").get_to(r.Double);
}
void from_json(const nlohmann::json& j, TableArrayExample& r) {
  j.at("Id").get_to(r.Id); j.at("Name").get_to(r.Name); j.at("IntArray").get_to(r.IntArray); j.at("FloatArray").get_to(r.FloatArray);
  j.at("BoolArray").get_to(r.BoolArray); j.at("StringArray").get_to(r.StringArray); j.at("LongArray").get_to(r.LongArray);
  j.at("DoubleArray").get_to(r.DoubleArray);
}
void from_json(const nlohmann::json& j, TableEnumExample& r) {
  j.at("Id").get_to(r.Id); j.at("Name").get_to(r.Name);
  r.EnumType = EnumFrom<EnumEnumExample>(j.at("EnumType"), kExamples, "EnumEnumExample");
}
void from_json(const nlohmann::json& j, TableLinkExample& r) {
  j.at("Id").get_to(r.Id); j.at("Name").get_to(r.Name); j.at("ValueExample").get_to(r.ValueExample);
  j.at("ArrayExample").get_to(r.ArrayExample); j.at("EnumExample").get_to(r.EnumExample);
}
void from_json(const nlohmann::json& j, TableItemVector3& r) {
  j.at("X").get_to(r.X); j.at("Y").get_to(r.Y); j.at("Z").get_to(r.Z);
}
void from_json(const nlohmann::json& j, TableItemVector3Array& r) { j.at("Vector3").get_to(r.Vector3); }
void from_json(const nlohmann::json& j, TableObjectExample& r) {
  j.at("Id").get_to(r.Id); j.at("Name").get_to(r.Name); j.at("Vector3").get_to(r.Vector3); j.at("Vector3Array").get_to(r.Vector3Array);
}

}  // namespace Tessel::Excel2Json::Export
