/*
 * Validates the song list against the design tables and the files already built, then writes the
 * indexes that the packaged content needs. WriteIndex drives it: label markers first, then the
 * checks on the songs, then the song library, and last the catalogue from BuildCatalog, which
 * looks for its files on disk. Problems are thrown as exceptions that name the record or table, so
 * the first inconsistency ends the run. Nothing is rolled back: files written before the throw
 * stay.
 */
#include "tools/content/content_index.h"

#include <fstream>
#include <set>
#include <sstream>

namespace lb::tools {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Design tables are objects with a "rows" array; any other shape is an error here, so callers can
// loop over the result without checking it.
Json Rows(const ContentPaths& p, const std::string& table) {
  Json t = ReadJson(p.tables / (table + ".json"));
  if (!t.contains("rows") || !t["rows"].is_array()) throw ContentError(table + ".json: no rows");
  return t["rows"];
}

// Cuts at the first dot, not the last: "hit.loud.ogg" gives "hit". A name without a dot comes back
// whole.
std::string StemOf(const std::string& file) { return file.substr(0, file.find('.')); }

}  // namespace

Json ReadJson(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError(path.string() + ": cannot open");
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    return Json::parse(ss.str());
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's message does not know the file, so the path is put in front and the error
    // becomes a ContentError.
    throw ContentError(path.string() + ": " + e.what());
  }
}

void WriteFileAtomic(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  fs::path tmp = path;
  // The temporary file sits beside its target, which keeps the rename within one folder. The block
  // below ends the stream's life, so the text is flushed and the file closed before it is renamed.
  tmp += ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f << text;
    if (!f) throw ContentError(tmp.string() + ": write failed");
  }
  fs::rename(tmp, path);
}

std::string FileNameOf(const std::string& address, const std::string& where) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole address is the
  // name. "bgm/PT001.ogg" gives "PT001.ogg", while "bgm/" gives an empty name and throws.
  std::string name = address.substr(address.find_last_of('/') + 1);
  if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos)
    throw ContentError(where + ": bad file name in \"" + address + "\"");
  return name;
}

Json BuildCatalog(const ContentPaths& p) {
  Json entries = Json::array();
  // An entry is added only when its file already exists under aa/, so everything the catalogue
  // names must be built or written before this runs.
  auto add = [&](const std::string& address, const std::string& file, const char* type, Json labels) {
    if (!fs::exists(p.out / "aa" / file)) throw ContentError("catalogue: " + address + " needs aa/" + file + ", which was not built");
    entries.push_back(Json{{"address", address}, {"file", file}, {"type", type}, {"labels", std::move(labels)}});
  };
  for (const auto& row : Rows(p, "localClip")) {
    Json labels = row.at("AALabel");
    // Clips get "Songs" on top of their row's own labels; the beat maps below keep just the labels
    // of their row.
    labels.push_back("Songs");
    add(row.at("LoadPath").get<std::string>(), "songs/" + row.at("Name").get<std::string>(), "audio", labels);
  }
  for (const auto& row : Rows(p, "localMusicJson"))
    add(row.at("LoadPath").get<std::string>(), "beatmaps/" + row.at("Name").get<std::string>(), "text", row.at("AALabel"));
  for (const auto& row : Rows(p, "AALabel"))
    add(row.at("LoadPath").get<std::string>(), "labels/" + row.at("Name").get<std::string>() + ".txt", "text",
        Json::array({"AALabel"}));
  std::set<std::string> sounds;  // sorted: the catalogue is the same on every machine
  if (fs::exists(p.out / "aa" / "sound"))
    for (const auto& f : fs::directory_iterator(p.out / "aa" / "sound"))
      if (f.path().extension() == ".ogg") sounds.insert(f.path().filename().string());
  if (sounds.empty()) throw ContentError("catalogue: no sound effects in aa/sound/");
  // The address drops the extension but the file keeps it: hit.ogg is listed as "Sound/hit" with
  // file "sound/hit.ogg". Two files with the same stem would share one address.
  for (const auto& s : sounds) add("Sound/" + StemOf(s), "sound/" + s, "audio", Json::array({"Sound"}));
  return Json{{"entries", entries}};
}

void WriteIndex(const ContentPaths& p) {
  // Label markers first: the catalogue checks that every file it names exists.
  for (const auto& row : Rows(p, "AALabel")) {
    const std::string name = row.at("Name").get<std::string>();
    WriteFileAtomic(p.out / "aa" / "labels" / (name + ".txt"), name + "\n");
  }
  Json songs = ReadJson(p.songs);
  if (!songs.is_array()) throw ContentError(p.songs.string() + ": expected an array of song records");
  std::set<std::string> packagedClips, packagedMaps, ids;
  // The names packaged by the tables. A song's audio or beat map may be missing from remote/ only
  // if its name is in these sets.
  for (const auto& row : Rows(p, "localClip")) packagedClips.insert(row.at("Name").get<std::string>());
  for (const auto& row : Rows(p, "localMusicJson")) packagedMaps.insert(row.at("Name").get<std::string>());
  for (size_t i = 0; i < songs.size(); ++i) {
    const Json& s = songs[i];
    const std::string where = p.songs.string() + ": record " + std::to_string(i);
    const std::string id = s.at("musicId").get<std::string>();
    // Accepts ids such as "PT001". The length is tested first, so the indexing stays in range, and
    // the casts are needed because isupper and isdigit are undefined for negative char values.
    if (id.size() != 5 || !isupper(static_cast<unsigned char>(id[0])) || !isupper(static_cast<unsigned char>(id[1])) ||
        !isdigit(static_cast<unsigned char>(id[2])) || !isdigit(static_cast<unsigned char>(id[3])) ||
        !isdigit(static_cast<unsigned char>(id[4])))
      throw ContentError(where + ": song id \"" + id + "\" is not two letters and three digits");
    if (!ids.insert(id).second) throw ContentError(where + ": duplicate song id " + id);
    const std::string clip = FileNameOf(s.at("musicFile").get<std::string>(), where);
    // The packaged map is the .json form of the json_vusk name, so "PT001.vusk" is looked up as
    // "PT001.json", and the table's Name must include that extension to match. The remote check
    // uses the original address.
    const std::string map = StemOf(FileNameOf(s.at("json_vusk").get<std::string>(), where)) + ".json";
    const std::string cover = FileNameOf(s.at("coverFile").get<std::string>(), where);
    if (!packagedClips.count(clip) && !fs::exists(p.out / "remote" / s.at("musicFile").get<std::string>()))
      throw ContentError(where + ": audio " + clip + " is neither packaged nor on the content host");
    if (!packagedMaps.count(map) && !fs::exists(p.out / "remote" / s.at("json_vusk").get<std::string>()))
      throw ContentError(where + ": beat map " + map + " is neither packaged nor on the content host");
    // Covers have no packaged alternative, so the file must be under remote/.
    if (!fs::exists(p.out / "remote" / s.at("coverFile").get<std::string>()))
      throw ContentError(where + ": cover " + cover + " is not on the content host");
  }
  // Each row of MusicTable gets the complete song array at its own Localpath; the loop starts only
  // after all songs have passed the checks.
  for (const auto& row : Rows(p, "MusicTable")) {
    const std::string lib = row.at("Localpath").get<std::string>();
    if (lib.empty() || lib.find("..") != std::string::npos) throw ContentError("MusicTable: bad Localpath " + lib);
    WriteFileAtomic(p.out / "Resources" / (lib + ".json"), songs.dump(1) + "\n");
  }
  WriteFileAtomic(p.out / "aa" / "catalog.json", BuildCatalog(p).dump(1) + "\n");
}

}  // namespace lb::tools
