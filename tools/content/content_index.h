#pragma once
// The last step of the content build: checks that the song table, the design tables and the
// generated files agree, and writes the song library and the addressable catalogue.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace lb::tools {

class ContentError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct ContentPaths {
  std::filesystem::path songs;   // content/songs/songs.json
  std::filesystem::path tables;  // content/tables/
  std::filesystem::path out;     // <build>/content
};

// The file name after the last "/" of a remote address; throws when it could leave its folder.
std::string FileNameOf(const std::string& address, const std::string& where);

// The catalogue: packaged clips and beat maps of the tables, the market label markers and
// every sound effect found in <out>/aa/sound/.
nlohmann::ordered_json BuildCatalog(const ContentPaths& paths);

// Writes <out>/aa/catalog.json, the label marker files and Resources/<song library>.json;
// throws ContentError naming what is missing or inconsistent.
void WriteIndex(const ContentPaths& paths);

// Writes text to a temporary file and renames it into place.
void WriteFileAtomic(const std::filesystem::path& path, const std::string& text);
nlohmann::ordered_json ReadJson(const std::filesystem::path& path);

}  // namespace lb::tools
