#pragma once
// A song recipe: everything the synthesizer and the beat-map writer need to make one song.
// Both read the same arrangement, so tiles land on notes that are really heard.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace lb::synth {

class RecipeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class SectionKind { Intro, Verse, Build, Chorus, Break, Outro };

struct Section {
  SectionKind kind = SectionKind::Verse;
  int bars = 8;
  std::vector<int> progression;  // scale degrees, one chord per bar, cycled; empty = the song's
};

enum class Level { Easy, Normal, Hard, Crazy };

struct Recipe {
  std::string id;
  double bpm = 120;
  int keyRoot = 57;      // MIDI note of the tonic (A3)
  bool minor = true;
  uint64_t seed = 1;
  Level level = Level::Normal;
  std::string groove = "four";  // "four" (four on the floor), "backbeat", "half" (half time)
  std::string leadWave = "square";  // "square", "saw", "pluck"
  double swing = 0;      // 0..0.3: delays the off-beat sixteenths
  std::vector<int> progression{0, 5, 3, 4};
  std::vector<Section> sections;

  double BarSeconds() const { return 4 * 60.0 / bpm; }
  int TotalBars() const;
};

// Parses a recipe; `where` names the source in errors.
Recipe ParseRecipe(const nlohmann::json& j, const std::string& where);
Recipe LoadRecipe(const std::string& path);

const char* LevelName(Level level);

}  // namespace lb::synth
