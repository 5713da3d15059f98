// lanebeat-synth: renders a song recipe into its audio and beat map, or the sound effects.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/synth/beatmap.h"
#include "tools/synth/ogg_writer.h"
#include "tools/synth/render.h"
#include "tools/synth/sfx.h"

namespace {

// Hashes a name with 32-bit FNV-1a, so the same song id or effect name gives the same stream
// serial on each run. The multiplication is meant to wrap; an empty name returns the starting
// value.
unsigned SerialOf(const std::string& name) {
  unsigned h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return h;
}

void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::path target(path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
  // The text goes to a sibling file first, so a failed write leaves an existing target as it was.
  // The inner block closes the stream before the rename, so no text is still waiting in its
  // buffer.
  std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f << text;
    if (!f) throw std::runtime_error(path + ": write failed");
  }
  std::filesystem::rename(tmp, target);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Synthesizes lanebeat songs with their beat maps, and the sound effects"};
  app.require_subcommand(1);
  auto* song = app.add_subcommand("song", "render one recipe");
  std::string recipePath, audioPath, mapPath;
  int rate = 44100;
  song->add_option("--recipe", recipePath)->required();
  song->add_option("--audio", audioPath, "OGG output");
  song->add_option("--beatmap", mapPath, "beat-map JSON output");
  song->add_option("--rate", rate);
  auto* sfx = app.add_subcommand("sfx", "render the sound effects");
  std::string outDir;
  sfx->add_option("--out-dir", outDir)->required();
  CLI11_PARSE(app, argc, argv);
  try {
    if (*song) {
      auto recipe = lb::synth::LoadRecipe(recipePath);
      // One arrangement feeds both outputs, which keeps tile times and sounds on the same steps.
      // Either path may be left out, and that output is skipped.
      auto arrangement = lb::synth::Arrange(recipe);
      if (!mapPath.empty()) WriteText(mapPath, lb::synth::BeatMapJson(lb::synth::MakeBeatMap(recipe, arrangement)).dump(1) + "\n");
      if (!audioPath.empty()) {
        auto pcm = lb::synth::Render(recipe, arrangement, rate);
        lb::synth::WriteOgg(audioPath, pcm, SerialOf(recipe.id));
      }
    } else {
      // The --rate option belongs to the song command, so the effects are made at the default
      // 44100.
      for (const auto& e : lb::synth::MakeEffects(rate))
        lb::synth::WriteOggMono((std::filesystem::path(outDir) / (e.name + ".ogg")).string(), e.pcm, rate, SerialOf(e.name));
    }
  } catch (const std::exception& e) {
    std::cerr << "lanebeat-synth: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
