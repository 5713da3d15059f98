/*
 * Turns one audio file into a song of the catalogue. The audio is decoded to mono, analysed and
 * made into a beat map, and that map is checked in memory before anything is written. A free id is
 * then chosen, and it names the audio copy, the map and the cover. The index row goes in last, so
 * a failure at an earlier step leaves the index as it was. Reading helpers answer a missing file
 * with an empty result, while a failed write is thrown as ImportError.
 */
#include "tools/mysongs/song_import.h"

#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/content/resources.h"
#include "engine/storage/file_io.h"
#include "game/gameplay/beat_map.h"
#include "tools/covers/cover_art.h"

namespace lb::mysongs {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Fewer landings than this is not a song to play but a sound effect.
constexpr size_t MinLandings = 8;

// Fills only the strings that are still empty, so a title or artist given in the options wins over
// the file's tags. If the file cannot be opened, both stay as they were.
void Tags(const fs::path& file, std::string& title, std::string& artist) {
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  if (!f) return;
  // The returned text belongs to the open handle, so it is copied into the string before sf_close.
  if (const char* t = sf_get_string(f, SF_STR_TITLE); t && title.empty()) title = t;
  if (const char* a = sf_get_string(f, SF_STR_ARTIST); a && artist.empty()) artist = a;
  sf_close(f);
}

Json ReadIndex(const fs::path& path) {
  std::ifstream in(path);
  if (!in) return Json::array();
  // With exceptions off, malformed text gives a discarded value, which is not an array and so ends
  // up as an empty list.
  Json j = Json::parse(in, nullptr, false);
  return j.is_array() ? j : Json::array();
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const fs::path& path, std::string_view bytes) {
  if (!lb::WriteFileAtomic(path, bytes)) throw ImportError(path.string() + ": cannot write");
}

}  // namespace

std::set<std::string> PackagedSongIds() {
  std::set<std::string> ids;
  std::error_code ec;
  // Given ec, a missing folder makes the iterator start at its end, so the result is an empty set
  // instead of an exception.
  for (const auto& f : std::filesystem::directory_iterator(lb::Resources::ResourcesDir() / "SongLib", ec)) {
    std::ifstream in(f.path());
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_array()) continue;
    for (const auto& row : j)
      if (row.is_object() && row.contains("musicId") && row["musicId"].is_string()) ids.insert(row["musicId"]);
  }
  return ids;
}

std::string NextSongId(const std::set<std::string>& taken, const fs::path& mysongsDir) {
  std::set<std::string> used = taken;
  for (const auto& row : ReadIndex(mysongsDir / IndexFile))
    if (row.is_object() && row.contains("musicId") && row["musicId"].is_string()) used.insert(row["musicId"]);
  // The lowest free number wins: with MY001 taken and MY002 in the index, the answer is MY003,
  // provided no file holds it. Two letters, three digits and the terminator need six of the eight
  // bytes.
  for (int n = 1; n <= 999; ++n) {
    char id[8];
    std::snprintf(id, sizeof id, "MY%03d", n);
    // A download cache may still hold an earlier song's files under the id: never reuse it.
    const fs::path cache = mysongsDir.parent_path() / "Download";
    bool cached = false;
    for (const char* sub : {"bgm", "fm", "json"})
      for (const char* ext : {".json", ".png", ".ogg", ".wav", ".flac", ".mp3"})
        cached |= fs::exists(cache / sub / (std::string(id) + ext));
    // The map file is tested as well as the index, because an import that failed after writing its
    // map leaves a file but no row.
    if (!used.count(id) && !cached && !fs::exists(mysongsDir / (std::string(id) + ".json"))) return id;
  }
  throw ImportError("no free song id left: 999 songs are imported already");
}

ImportedSong ImportSong(const fs::path& file, const ImportOptions& options, const ImportProgress& progress) {
  // The callback is optional, and calling an empty std::function would throw.
  auto report = [&](const char* stage, double f) {
    if (progress) progress(stage, f);
  };
  report("decoding", 0);
  MonoAudio audio = DecodeMono(file.string());
  report("decoding", 1);
  Analysis a = Analyse(audio, [&](double f) { report("analysing", f); });
  audio.samples = {};
  auto entries = MakeImportedBeatMap(a, options.level);
  size_t landings = 0;
  // Only landing kinds count towards the minimum, so a map of twenty entries with seven landings
  // is still refused.
  for (const auto& e : entries) landings += BeatMap::IsLandingKind(e.pressKey);
  if (landings < MinLandings) throw ImportError(file.string() + ": no beat found to play to");

  const std::string mapText = lb::synth::BeatMapJson(entries).dump(1) + "\n";
  ImportedSong song;
  // The level's own parser has the last word: a map it refuses is never written.
  try {
    // Parses the very text that is written later, so the check covers the serialised form and not
    // just the entries.
    song.tightestGapMs = BeatMap::MinTimeCount(BeatMap::Parse(mapText));
  } catch (const BeatMapError& e) {
    throw ImportError(file.string() + ": made a beat map the level refuses (" + e.reason() + ")");
  }

  report("writing", 0);
  const fs::path dir = options.dataDir / "mysongs";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw ImportError(dir.string() + ": cannot create (" + ec.message() + ")");
  // The id must be picked before this song's map is written, since NextSongId treats an existing
  // map file as a taken id.
  song.id = NextSongId(options.takenIds, dir);
  song.title = options.title;
  song.artist = options.artist;
  Tags(file, song.title, song.artist);
  if (song.title.empty()) song.title = file.stem().string();
  song.landings = landings;
  song.bpm = a.bpm;

  std::string ext = file.extension().string();
  // "Track.MP3" is stored as "MY001.mp3", matching the lower-case extensions NextSongId looks for.
  // The cast is needed because tolower is undefined for negative char values.
  for (auto& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  const std::string audioName = song.id + ext, mapName = song.id + ".json", coverName = song.id + ".png";
  // The original bytes are copied; the mono samples served the analysis only.
  Write(dir / audioName, ReadAll(file));
  Write(dir / mapName, mapText);
  try {
    lb::tools::DrawCover({song.id, 512}, (dir / coverName).string());
  } catch (const std::exception& e) {
    throw ImportError(std::string("cannot draw the cover: ") + e.what());
  }

  Json index = ReadIndex(dir / IndexFile);
  Json row;
  row["musicId"] = song.id;
  row["orderNumber"] = 0;  // the catalogue numbers its songs itself
  row["musicName"] = song.title;
  row["singerName"] = song.artist;
  row["coverFile"] = coverName;
  row["style"] = "0";
  row["musicFile"] = audioName;
  row["unlockType"] = "None";
  row["unlockCost"] = "0";
  row["ex_show"] = "";
  row["ex_copyright"] = "imported by the player";
  row["json_vusk"] = mapName;
  row["ex_level"] = LevelName(options.level);
  row["ex_state"] = GroupName;
  index.push_back(std::move(row));
  Write(dir / IndexFile, index.dump(1) + "\n");
  report("writing", 1);
  return song;
}

}  // namespace lb::mysongs
