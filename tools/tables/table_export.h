#pragma once
// Turns one designer-edited source file per table into the single "allInOne" JSON text the
// game's table loader reads: each table's rows plus the precomputed "id" and "name" indexes.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace lb::tools {

// A source problem, with the file and the row it was found in.
class TableExportError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Exports one table's source object ({"rows": [...], optional "indexes", "wrap"}).
// `where` names the source in error messages.
nlohmann::ordered_json ExportTable(const nlohmann::ordered_json& source, const std::string& where);

// Reads the manifest ({"tables": ["AALabel", ...]}) and <dir>/<name>.json for each table, in
// manifest order, into the allInOne object.
nlohmann::ordered_json ExportAllTables(const std::filesystem::path& manifest);

// Standard Base64 of the UTF-8 text (the loader's Base64 file type).
std::string ToBase64(const std::string& text);

}  // namespace lb::tools
