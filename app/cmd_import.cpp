// `lanebeat import FILE`: makes a beat map from a song the player owns and adds the song to
// their catalogue under "My songs".
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cstdio>

#include "app/commands.h"

#include "engine/content/resources.h"
#include "engine/storage/persistent_data.h"
#include "tools/mysongs/song_import.h"

namespace {

// Turns the command line into ImportOptions, hands the file to ImportSong and reports the outcome.
// Folder overrides are applied before the options are filled, because the data folder is read back
// from the engine's path. Progress and errors go to stderr and the one-line summary to stdout. A
// failed import arrives as an ImportError and becomes exit code 2.
int Import(int argc, char** argv) {
  CLI::App app{"Makes a beat map from an audio file and adds the song under \"My songs\"", "import"};
  std::string file, title, artist, level = "normal", dataDir, contentDir;
  app.add_option("FILE", file, "WAV, FLAC, OGG or MP3")->required();
  app.add_option("--title", title, "title shown (default: the file's tag, else its name)");
  app.add_option("--artist", artist, "artist shown (default: the file's tag)");
  app.add_option("--level", level, "easy, normal, hard or crazy")->check(CLI::IsMember({"easy", "normal", "hard", "crazy"}));
  app.add_option("--data-dir", dataDir, "the game's data folder");
  app.add_option("--content-dir", contentDir, "packaged content folder");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  if (!dataDir.empty()) lb::SetPersistentDataPath(dataDir);
  if (!contentDir.empty()) lb::Resources::SetContentDir(contentDir);

  lb::mysongs::ImportOptions o;
  o.title = title;
  o.artist = artist;
  // No result is checked here: the option's IsMember check lets through only the four level names,
  // and the default is one of them.
  lb::mysongs::ParseLevel(level, o.level);
  o.dataDir = lb::PersistentDataPath();
  o.takenIds = lb::mysongs::PackagedSongIds();

  const bool tty = isatty(STDERR_FILENO);
  int lastPercent = -1;
  std::string lastStage;
  auto progress = [&](const char* stage, double f) {
    int pct = int(f * 100);
    // Limits the output: a terminal line is redrawn when the percentage changes, a log gets a line
    // only when the tens change. In a log 41 is followed by 50, since 41 / 10 and 49 / 10 are both
    // 4. A new stage prints at once.
    if (stage == lastStage && (tty ? pct == lastPercent : pct / 10 == lastPercent / 10)) return;
    lastStage = stage, lastPercent = pct;
    std::fprintf(stderr, tty ? "\rimport: %s %3d%%" : "import: %s %d%%\n", stage, pct);
    // The terminal line is redrawn with a carriage return, so a finished stage needs its own
    // newline or the next text would overwrite it.
    if (tty && pct == 100) std::fputc('\n', stderr);
  };
  try {
    auto song = lb::mysongs::ImportSong(file, o, progress);
    std::printf("imported %s \"%s\" as %s: %zu tiles, %.0f beats a minute, tightest gap %.0f ms\n", file.c_str(),
                song.title.c_str(), song.id.c_str(), song.landings, song.bpm, double(song.tightestGapMs));
    return 0;
  } catch (const lb::mysongs::ImportError& e) {
    // Leaves the half-drawn progress line, so that the error starts on a line of its own.
    if (tty) std::fputc('\n', stderr);
    std::fprintf(stderr, "import: %s\n", e.what());
    return 2;
  }
}

}  // namespace

LB_COMMAND("import", Import);
