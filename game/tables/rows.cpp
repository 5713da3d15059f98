/*
 * Converts JSON objects into table rows through nlohmann's from_json overloads, and holds the enum
 * names, the choice of language text and the links between sample rows. Most columns pass through
 * Field, which picks a checked number, a checked number list or the library's own conversion by
 * the member's type. Reading is strict: a missing column throws, and AllTables::Build adds the
 * table's name to the error. Links stay as names while reading and are resolved only when asked
 * for.
 */
#include "game/tables/rows.h"

#include "game/tables/all_tables.h"
#include "game/tables/checked_number.h"

namespace Tessel::Excel2Json::Export {
namespace {

// Takes an index from 0 to N - 1 or an exact name, with N deduced from the name array. For
// kExamples, 2 and "Accessory" give the same value, while 4, 2.0 and "belt" throw.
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

// ToString indexes these arrays by enum value, so their order must follow the enums in rows.h.
const char* const kLanguages[] = {"Chinese", "English", "Portuguese", "Spanish", "Vietnamese", "German",
                                  "Italian", "French", "Turkish", "Thai", "Russian"};
const char* const kSkins[] = {"DefaultSkin", "Basketball", "Soccer"};
const char* const kExamples[] = {"Weapon", "Armor", "Accessory", "Belt"};

template <typename T>
struct IsNumberList : std::false_type {};
// Matches vectors of numbers, including vector<bool>; a vector of strings stays false and takes
// the library's conversion.
template <typename T>
struct IsNumberList<std::vector<T>> : std::is_arithmetic<T> {};

// One column of a row; numbers, and lists of them, are range-checked.
template <typename T>
void Field(const nlohmann::json& j, const char* key, T& out) {
  // at() throws on an absent key, so a member's default never stands in for a missing column.
  const nlohmann::json& v = j.at(key);
  if constexpr (std::is_arithmetic_v<T>) {
    // For an int32_t column, 3.7 is cut to 3 and 3e9 throws. The key goes along to name the column
    // in the message.
    out = CheckedNumber<T>(v, key);
  } else if constexpr (IsNumberList<T>::value) {
    // Iterating a JSON number visits the number itself, so without this test a bare 5 would be
    // read as a list of one.
    if (!v.is_array()) throw std::invalid_argument(std::string(key) + ": not a list: " + v.dump());
    out.clear();
    for (const auto& e : v) out.push_back(CheckedNumber<typename T::value_type>(e, key));
  } else {
    // Strings, string lists and nested objects come here; nested objects go on to their own
    // from_json below.
    v.get_to(out);
  }
}

template <typename T>
const T* LinkOf(const char* table, const std::string& key) {
  // A blank key gives null and the cast passes it on; a row of another class also becomes null. An
  // unknown table still throws.
  return dynamic_cast<const T*>(AllTables::GetLink(table, "name", key));
}

}  // namespace

// The value is used as an index without a range test, so callers must pass a declared enumerator.
// The same holds for the two overloads below.
const char* ToString(EnumLanguageType v) { return kLanguages[static_cast<int>(v)]; }
const char* ToString(EnumSkinType v) { return kSkins[static_cast<int>(v)]; }
const char* ToString(EnumEnumExample v) { return kExamples[static_cast<int>(v)]; }

// The reference points into this row and is good only while the row exists.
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
  // Reached only by a value outside the enum, which gets the English text.
  return English.StringValue;
}

// The table name must match a Database key exactly, lower-case first letter included. The look-up
// uses the most recently built tables, not necessarily the set this row came from.
const TableValueExample* TableLinkExample::ValueExampleLink() const { return LinkOf<TableValueExample>("valueExample", ValueExample); }
const TableArrayExample* TableLinkExample::ArrayExampleLink() const { return LinkOf<TableArrayExample>("arrayExample", ArrayExample); }
const TableEnumExample* TableLinkExample::EnumExampleLink() const { return LinkOf<TableEnumExample>("enumExample", EnumExample); }

void from_json(const nlohmann::json& j, TableAALabel& r) {
  Field(j, "Id", r.Id); Field(j, "Name", r.Name); Field(j, "LoadPath", r.LoadPath); Field(j, "Order", r.Order);
}
void from_json(const nlohmann::json& j, TableChallenge& r) {
  Field(j, "Id", r.Id); Field(j, "Name", r.Name); Field(j, "MissionName", r.MissionName);
  Field(j, "AwardNum", r.AwardNum); Field(j, "MissionType", r.MissionType); Field(j, "CountNeeded", r.CountNeeded);
}
void from_json(const nlohmann::json& j, TableLocalClip& r) {
  // AALabel is a list of strings here, so a single string in that column is refused.
  Field(j, "Id", r.Id); Field(j, "Name", r.Name); Field(j, "LoadPath", r.LoadPath); Field(j, "AALabel", r.AALabel);
}
void from_json(const nlohmann::json& j, TableLocalCover& r) {
  Field(j, "Id", r.Id); Field(j, "Name", r.Name); Field(j, "LoadPath", r.LoadPath);
}
void from_json(const nlohmann::json& j, TableLocalMusicJson& r) {
  Field(j, "Id", r.Id); Field(j, "Name", r.Name); Field(j, "LoadPath", r.LoadPath); Field(j, "AALabel", r.AALabel);
}
void from_json(const nlohmann::json& j, TableMusicTable& r) {
  Field(j, "Id", r.Id); Field(j, "Name", r.Name); Field(j, "Pt", r.Pt); Field(j, "Localpath", r.Localpath);
}
void from_json(const nlohmann::json& j, TableSkinType& r) {
  Field(j, "Id", r.Id); Field(j, "Name", r.Name); Field(j, "EnumName", r.EnumName);
  // The two flags must be JSON true or false; 0 and 1 throw.
  Field(j, "UnlockByCoin", r.UnlockByCoin); Field(j, "UnlockByAd", r.UnlockByAd); Field(j, "UnlockCoin", r.UnlockCoin);
}
void from_json(const nlohmann::json& j, TableLanguageType& r) {
  Field(j, "Id", r.Id); Field(j, "Name", r.Name); Field(j, "EnumName", r.EnumName); Field(j, "ShowName", r.ShowName);
}
void from_json(const nlohmann::json& j, TableLanguage& r) {
  Field(j, "Id", r.Id);
  Field(j, "Name", r.Name);
  // Each language is an object of its own holding a StringValue, so the path has two steps. Every
  // language must be present, even if its text is empty.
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
  // 1e39 is refused for Float, being beyond a float's range, but would fit Double.
  Field(j, "Id", r.Id); Field(j, "Name", r.Name); Field(j, "Int", r.Int); Field(j, "Float", r.Float);
  Field(j, "Bool", r.Bool); Field(j, "String", r.String); Field(j, "Long", r.Long); Field(j, "Double", r.Double);
}
void from_json(const nlohmann::json& j, TableArrayExample& r) {
  Field(j, "Id", r.Id); Field(j, "Name", r.Name); Field(j, "IntArray", r.IntArray); Field(j, "FloatArray", r.FloatArray);
  Field(j, "BoolArray", r.BoolArray); Field(j, "StringArray", r.StringArray); Field(j, "LongArray", r.LongArray);
  Field(j, "DoubleArray", r.DoubleArray);
}
void from_json(const nlohmann::json& j, TableEnumExample& r) {
  Field(j, "Id", r.Id); Field(j, "Name", r.Name);
  // Field would use the library's enum conversion, which takes any integer unchecked and refuses
  // names; EnumFrom limits the range and accepts both forms.
  r.EnumType = EnumFrom<EnumEnumExample>(j.at("EnumType"), kExamples, "EnumEnumExample");
}
void from_json(const nlohmann::json& j, TableLinkExample& r) {
  Field(j, "Id", r.Id); Field(j, "Name", r.Name); Field(j, "ValueExample", r.ValueExample);
  Field(j, "ArrayExample", r.ArrayExample); Field(j, "EnumExample", r.EnumExample);
}
void from_json(const nlohmann::json& j, TableItemVector3& r) {
  Field(j, "X", r.X); Field(j, "Y", r.Y); Field(j, "Z", r.Z);
}
// The key holds a list here, but a single object in TableObjectExample. The library converts each
// element with the overload above.
void from_json(const nlohmann::json& j, TableItemVector3Array& r) { Field(j, "Vector3", r.Vector3); }
void from_json(const nlohmann::json& j, TableObjectExample& r) {
  Field(j, "Id", r.Id); Field(j, "Name", r.Name); Field(j, "Vector3", r.Vector3); Field(j, "Vector3Array", r.Vector3Array);
}

}  // namespace Tessel::Excel2Json::Export
