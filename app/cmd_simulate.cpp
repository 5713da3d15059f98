// `lanebeat simulate`: one level of a beat map played headless by a bot; prints a JSON summary.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/commands.h"
#include "engine/core/log.h"
#include "game/gameplay/beat_map.h"
#include "game/scenes/level_sim.h"

namespace {

// Options bind straight to the fields of LevelSimOptions, so one left off the command line keeps
// its default. Returns 0 once the summary is printed, 2 for an unknown bot, an unreadable file or
// a bad beat map, and CLI11's own code for a bad command line.
int Simulate(int argc, char** argv) {
  CLI::App app{"Plays one level of a beat map headless and prints a JSON summary", "simulate"};
  std::string beatmap, botName = "perfect";
  LevelSimOptions options;
  bool json = false;
  app.add_option("--beatmap", beatmap, "beat-map JSON file")->required();
  app.add_option("--duration", options.durationSeconds, "length of the silent clip in seconds (default: last entry + 5 s)");
  app.add_option("--order", options.orderNumber, "catalogue order number of the song (below 3: trial cut)");
  app.add_option("--bot", botName, "perfect, great, idle or random");
  app.add_option("--seed", options.seed, "seed of the level's and the random bot's draws");
  app.add_option("--fps", options.fps, "simulated frames per second")->check(CLI::Range(1, 1000));
  app.add_option("--offset", options.offsetMs, "the player's speaker offset in ms: the level plays against the song as heard")
      ->check(CLI::Range(-300, 300));
  app.add_flag("--jitter", options.jitter, "uneven frame steps (4-50 ms, a 250 ms stall every ten seconds or so) and a song reported in device blocks");
  app.add_flag("--json", json, "print the summary as JSON (the only output form)");
  // The whole level flow: no lives left opens the revive offer, whose countdown ends the level.
  options.reviveOffer = true;
  app.add_flag("--revive", options.acceptRevive, "the bot takes the revive offer (one per level)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // A request for help also arrives as a ParseError; exit prints the help or the message and
    // gives the matching code, 0 for help.
    return app.exit(e);
  }
  // The bot is taken as text and turned into its kind here, before the file is opened, so a
  // misspelt name is reported first.
  if (!ParseBot(botName, options.bot)) {
    std::fprintf(stderr, "simulate: unknown bot \"%s\" (perfect, great, idle, random)\n", botName.c_str());
    return 2;
  }
  std::ifstream in(beatmap, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read the beat map\n", beatmap.c_str());
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  options.beatMapJson = text.str();

  lb::Log::SetStderr(false);  // stdout carries the JSON, stderr only a failure line
  try {
    // The map was read as raw text, so a malformed one first shows up here as a BeatMapError,
    // before this function has written anything to stdout.
    const LevelSimResult result = RunLevelSimulation(options);
    std::cout << ToJson(result) << std::endl;
  } catch (const BeatMapError& e) {
    std::fprintf(stderr, "%s\n", FormatBeatMapError(beatmap, e).c_str());
    return 2;
  }
  return 0;
}

}  // namespace

LB_COMMAND("simulate", Simulate);
