// `lanebeat play`: the whole game from its first scene; with --headless --autoplay a bot
// plays levels one after another and each finished level prints one JSON line.
#include <CLI/CLI.hpp>

#include "app/cmd_script.h"
#include "app/commands.h"
#include "app/home_tabs.h"
#include "tools/mysongs/drop_import.h"
#include "engine/core/log.h"
#include "game/flow/game_run.h"
#include "game/look/language_manager.h"

namespace {

int Play(int argc, char** argv) {
  CLI::App app{"Runs the game from its first scene", "play"};
  GameOptions o;
  app.add_flag("--headless", o.headless, "offscreen, null audio device, simulated clock");
  app.add_flag("--autoplay", o.autoplay, "a bot plays with drag events");
  app.add_option("--plays", o.plays, "levels the bot plays before the run ends")->check(CLI::PositiveNumber);
  app.add_option("--data-dir", o.dataDir, "folder of the stored settings and score files");
  app.add_option("--content-dir", o.contentDir, "packaged content folder");
  app.add_option("--seed", o.seed, "seed of every random draw");
  app.add_option("--bot", o.bot, "perfect, great, idle or random");
  app.add_flag("!--refuse-revive", o.acceptRevive, "the bot lets the revive countdown run out");
  app.add_flag("--json", o.json, "one JSON line per finished level");
  app.add_option("--record-audio", o.recordAudio, "WAV file of everything heard");
  app.add_option("--screenshot", o.screenshot, "PNG of the last frame");
  app.add_option("--frames", o.frames, "stop after this many frames");
  app.add_option("--song", o.song, "song id to start with");
  app.add_option("--language", o.language, "language of this run (English, Chinese, Russian, ...), not stored")
      ->check([](const std::string& v) { return LanguageManager::IsLanguageName(v) ? std::string() : "unknown language " + v; });
  std::string script;
  app.add_option("--script", script, "carry out this script of taps, drags, typing and checks");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  // stdout carries the JSON lines; the log goes to stderr only when asked for.
  if (o.json) lb::Log::SetStderr(getenv("LB_DEBUG") != nullptr);
  InstallHomeTabScreens();
  if (!script.empty()) return RunScript(o, script);
  if (!o.headless) lb::mysongs::InstallDropImport(o);
  return RunGame(o);
}

}  // namespace

LB_COMMAND("play", Play);
