/*
 * Combines the tables named in a manifest into one JSON object, keeping their order.
 * ExportAllTables checks each name, loads its file and passes the content to ExportTable, which
 * validates and copies the rows, wraps the requested columns and then builds the lookup indexes
 * from the finished copies. Index values are row positions in "Data", so rows must not be
 * reordered or removed afterwards. The checks throw TableExportError, and the first failure ends
 * the whole export.
 */
#include "tools/tables/table_export.h"

#include <sodium.h>

#include <fstream>
#include <sstream>

namespace lb::tools {
namespace {

using Json = nlohmann::ordered_json;

Json ReadJsonFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TableExportError(path.string() + ": cannot open");
  std::stringstream text;
  text << in.rdbuf();
  try {
    return Json::parse(text.str());
  } catch (const nlohmann::json::parse_error& e) {
    // Rethrown with the path, because the parser's own message doesn't know which file it was
    // reading.
    throw TableExportError(path.string() + ": " + e.what());
  }
}

// An index spec maps index name -> column name, e.g. {"id": "Id"}.
Json IndexSpec(const Json& source, const char* kind, const char* defName, const char* defColumn) {
  // A spec in the source replaces the default instead of extending it, so it must list the "id" or
  // "name" index itself if that is still wanted. The two kinds are overridden independently.
  if (source.contains("indexes") && source["indexes"].contains(kind)) return source["indexes"][kind];
  Json spec = Json::object();
  spec[defName] = defColumn;
  return spec;
}

}  // namespace

Json ExportTable(const Json& source, const std::string& where) {
  if (!source.is_object() || !source.contains("rows") || !source["rows"].is_array())
    throw TableExportError(where + ": expected an object with a \"rows\" array");
  Json data = Json::array();
  const Json& rows = source["rows"];
  for (size_t r = 0; r < rows.size(); ++r) {
    const Json& row = rows[r];
    std::string at = where + ": row " + std::to_string(r);
    if (!row.is_object()) throw TableExportError(at + ": not an object");
    // A value such as 3.0 is parsed as a float and is rejected here.
    if (!row.contains("Id") || !row["Id"].is_number_integer()) throw TableExportError(at + ": \"Id\" must be an integer");
    if (!row.contains("Name") || !row["Name"].is_string()) throw TableExportError(at + ": \"Name\" must be a string");
    Json out = row;
    // Per-language and similar columns are written as plain strings by designers and wrapped
    // into the one-field objects the row classes hold.
    if (source.contains("wrap")) {
      // Maps a field name to a list of columns: with {"en": ["Title"]}, the cell "Hi" under Title
      // becomes {"en": "Hi"}.
      for (const auto& [field, columns] : source["wrap"].items()) {
        for (const auto& col : columns) {
          const std::string c = col.get<std::string>();
          if (!out.contains(c)) throw TableExportError(at + ": missing column \"" + c + "\"");
          // Only strings are wrapped; a cell that already holds an object, or any other type,
          // passes through unchanged.
          if (out[c].is_string()) out[c] = Json{{field, out[c]}};
        }
      }
    }
    data.push_back(std::move(out));
  }

  Json intKeys = Json::object();
  // Kept in a named variable because items() refers to the object it walks, and a temporary could
  // be gone before the loop runs.
  const Json intSpec = IndexSpec(source, "int", "id", "Id");
  for (const auto& [indexName, column] : intSpec.items()) {
    Json index = Json::object();
    const std::string col = column.get<std::string>();
    for (size_t r = 0; r < data.size(); ++r) {
      // A missing column yields null, which fails the type check below and is reported like a
      // wrong type.
      const Json& v = data[r].contains(col) ? data[r][col] : Json();
      if (!v.is_number_integer())
        throw TableExportError(where + ": row " + std::to_string(r) + ": int index column \"" + col + "\" is not an integer");
      // JSON object keys are strings, so the Id 7 is stored under "7".
      std::string key = std::to_string(v.get<long long>());
      if (index.contains(key)) throw TableExportError(where + ": row " + std::to_string(r) + ": duplicate " + col + " " + key);
      // Ids 10 and 20 in the first two rows give {"10": 0, "20": 1}.
      index[key] = r;
    }
    intKeys[indexName] = std::move(index);
  }
  Json stringKeys = Json::object();
  const Json stringSpec = IndexSpec(source, "string", "name", "Name");
  for (const auto& [indexName, column] : stringSpec.items()) {
    Json index = Json::object();
    const std::string col = column.get<std::string>();
    for (size_t r = 0; r < data.size(); ++r) {
      const Json& v = data[r].contains(col) ? data[r][col] : Json();
      if (!v.is_string())
        throw TableExportError(where + ": row " + std::to_string(r) + ": string index column \"" + col + "\" is not a string");
      std::string key = v.get<std::string>();
      // Names are compared exactly, so "Gold" and "gold" count as different keys.
      if (index.contains(key)) throw TableExportError(where + ": row " + std::to_string(r) + ": duplicate " + col + " \"" + key + "\"");
      index[key] = r;
    }
    stringKeys[indexName] = std::move(index);
  }
  Json table = Json::object();
  table["Data"] = std::move(data);
  table["IntKeys"] = std::move(intKeys);
  table["StringKeys"] = std::move(stringKeys);
  return table;
}

Json ExportAllTables(const std::filesystem::path& manifest) {
  Json m = ReadJsonFile(manifest);
  if (!m.contains("tables") || !m["tables"].is_array())
    throw TableExportError(manifest.string() + ": expected {\"tables\": [names]}");
  Json all = Json::object();
  for (const auto& name : m["tables"]) {
    const std::string n = name.get<std::string>();
    // Names must be plain file stems next to the manifest. Any ".." is refused, even inside a name
    // like "a..b".
    if (n.empty() || n.find_first_of("/\\") != std::string::npos || n.find("..") != std::string::npos)
      throw TableExportError(manifest.string() + ": bad table name \"" + n + "\"");
    const auto path = manifest.parent_path() / (n + ".json");
    all[n] = ExportTable(ReadJsonFile(path), path.string());
  }
  return all;
}

std::string ToBase64(const std::string& text) {
  const size_t len = sodium_base64_encoded_len(text.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string out(len, '\0');
  sodium_bin2base64(out.data(), len, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // The length from sodium includes the NUL: "abc" gives 5, of which 4 characters are kept, and
  // empty text gives 1, leaving an empty string.
  out.resize(len - 1);  // drop the terminating NUL
  return out;
}

}  // namespace lb::tools
