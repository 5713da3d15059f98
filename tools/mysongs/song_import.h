#pragma once
// Adds a song the player owns to their catalogue: its audio and beat map copied into
// <data>/mysongs/, a cover drawn, and a row in <data>/mysongs/songs.json, the list the
// catalogue reads under the "My songs" group.
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "tools/mysongs/song_beatmap.h"

namespace lb::mysongs {

inline constexpr const char* GroupName = "My songs";
inline constexpr const char* IndexFile = "songs.json";

struct ImportOptions {
  std::string title, artist;  // empty: from the file's tags, else its name
  Level level = Level::Normal;
  std::filesystem::path dataDir;
  std::set<std::string> takenIds;  // packaged and remote songs' ids
};

struct ImportedSong {
  std::string id, title, artist;
  size_t landings = 0;
  double bpm = 0;
  float tightestGapMs = 0;
};

// stage is "decoding", "analysing" or "writing"; fraction runs 0..1 within the stage.
using ImportProgress = std::function<void(const char* stage, double fraction)>;

// Throws ImportError with a one-line message; nothing is written then.
ImportedSong ImportSong(const std::filesystem::path& file, const ImportOptions& options,
                        const ImportProgress& progress = {});

// Every id of the packaged song tables (remote-only songs included): an import never takes one.
std::set<std::string> PackagedSongIds();

// The next free id of the form "MY001": never one of taken nor one already imported.
std::string NextSongId(const std::set<std::string>& taken, const std::filesystem::path& mysongsDir);

}  // namespace lb::mysongs
