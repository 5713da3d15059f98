// lanebeat: the game, and the subcommands that register in app/commands.h.
#include "app/commands.h"

#include "engine/content/resources.h"
#include "engine/storage/background_worker.h"
#include "engine/storage/persistent_data.h"
#include "engine/storage/player_prefs.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace lb::app {
std::map<std::string, CommandFn>& Commands() {
  static std::map<std::string, CommandFn> commands;
  return commands;
}
}  // namespace lb::app

namespace {

int RunCommand(const std::string& name, std::vector<std::string> args) {
  auto& commands = lb::app::Commands();
  auto it = commands.find(name);
  if (it == commands.end()) {
    std::fprintf(stderr, "lanebeat: no command \"%s\"\n", name.c_str());
    return 2;
  }
  args.insert(args.begin(), name);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return it->second(static_cast<int>(args.size()), argv.data());
}

}  // namespace

int main(int argc, char** argv) {
  // A registered subcommand takes the rest of the line as its own.
  if (argc > 1) {
    auto& commands = lb::app::Commands();
    if (auto it = commands.find(argv[1]); it != commands.end()) return it->second(argc - 1, argv + 1);
  }

  CLI::App cli{"lanebeat: a ball hops along a four-lane track, one hop per beat; drag so it lands on every tile"};
  bool version = false, headless = false, autoplay = false, json = false;
  int plays = 1, frames = 30;
  unsigned long long seed = 1;
  std::string dataDir, contentDir, song, screenshot, recordAudio, bot = "perfect";
  cli.add_flag("--version", version, "Print the version and exit");
  cli.add_flag("--headless", headless, "No window and no sound device (offscreen frames, null audio)");
  cli.add_flag("--autoplay", autoplay, "A bot plays, steering with drag events");
  cli.add_option("--plays", plays, "Levels the bot plays one after another");
  cli.add_option("--bot", bot, "perfect, great, idle or random");
  cli.add_option("--seed", seed, "Seed of the game's random draws");
  cli.add_option("--data-dir", dataDir, "Folder for stored settings and files (default: XDG data folder)");
  cli.add_option("--content-dir", contentDir, "Packaged content folder (default: next to the executable)");
  cli.add_option("--song", song, "Song id to select");
  cli.add_option("--screenshot", screenshot, "Headless: write the frame after --frames frames as PNG");
  cli.add_option("--frames", frames, "Frames before the screenshot");
  cli.add_option("--record-audio", recordAudio, "Headless: write everything mixed to a WAV file");
  cli.add_flag("--json", json, "One JSON line per finished level on stdout");
  std::string commandList;
  for (auto& [name, fn] : lb::app::Commands()) commandList += " " + name;
  cli.footer("Commands:" + commandList + " (lanebeat COMMAND --help)");
  CLI11_PARSE(cli, argc, argv);

  if (version) {
    std::printf("lanebeat %s\n", LB_VERSION);
    return 0;
  }
  if (!dataDir.empty()) lb::SetPersistentDataPath(dataDir);
  if (!contentDir.empty()) lb::Resources::SetContentDir(contentDir);
  int code = !screenshot.empty() ? RunCommand("render-demo", {screenshot, std::to_string(frames)}) : RunCommand("demo", {});
  lb::BackgroundWorker::WaitIdle();
  lb::PlayerPrefs::Close();
  return code;
}
