/*
 * Reads a song recipe from JSON, fills in defaults for the optional settings and checks the ranges
 * before handing it on. Loading parses the text and passes the file path along as the source name
 * for error messages. Syntax errors, missing or mistyped fields and values out of range reach the
 * caller as the same exception type.
 */
#include "tools/synth/recipe.h"

#include <fstream>
#include <sstream>

namespace lb::synth {
namespace {

// C to F# count up from 48, and G to B drop an octave: F# gives 54, G gives 48 + 7 - 12 = 43.
// Spelling is exact and uses sharps, so "Bb" is rejected.
int NoteOfKey(const std::string& key, const std::string& where) {
  static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  for (int i = 0; i < 12; ++i)
    if (key == names[i]) return 48 + i + (i >= 7 ? -12 : 0);  // keep the tonic between G2 and F#3
  throw RecipeError(where + ": unknown key \"" + key + "\"");
}

SectionKind KindOf(const std::string& s, const std::string& where) {
  if (s == "intro") return SectionKind::Intro;
  if (s == "verse") return SectionKind::Verse;
  if (s == "build") return SectionKind::Build;
  if (s == "chorus") return SectionKind::Chorus;
  if (s == "break") return SectionKind::Break;
  if (s == "outro") return SectionKind::Outro;
  throw RecipeError(where + ": unknown section kind \"" + s + "\"");
}

}  // namespace

int Recipe::TotalBars() const {
  int n = 0;
  for (const auto& s : sections) n += s.bars;
  return n;
}

const char* LevelName(Level level) {
  switch (level) {
    case Level::Easy: return "easy";
    case Level::Normal: return "normal";
    case Level::Hard: return "hard";
    case Level::Crazy: return "crazy";
  }
  return "normal";
}

Recipe ParseRecipe(const nlohmann::json& j, const std::string& where) {
  Recipe r;
  // at() throws on a missing key and get() on a wrong type; the handler below turns both into a
  // RecipeError with the source name. A RecipeError thrown in here passes through it unchanged.
  try {
    r.id = j.at("id").get<std::string>();
    r.bpm = j.at("bpm").get<double>();
    r.keyRoot = NoteOfKey(j.at("key").get<std::string>(), where);
    // A mode other than "minor" counts as major.
    r.minor = j.value("mode", std::string("minor")) == "minor";
    r.seed = j.value("seed", 1ull);
    const std::string level = j.value("level", std::string("normal"));
    if (level == "easy") r.level = Level::Easy;
    else if (level == "normal") r.level = Level::Normal;
    else if (level == "hard") r.level = Level::Hard;
    else if (level == "crazy") r.level = Level::Crazy;
    else throw RecipeError(where + ": unknown level \"" + level + "\"");
    r.groove = j.value("groove", r.groove);
    r.leadWave = j.value("lead", r.leadWave);
    r.swing = j.value("swing", 0.0);
    if (j.contains("progression")) r.progression = j["progression"].get<std::vector<int>>();
    for (const auto& s : j.at("sections")) {
      Section sec;
      sec.kind = KindOf(s.at("kind").get<std::string>(), where);
      sec.bars = s.at("bars").get<int>();
      if (s.contains("progression")) sec.progression = s["progression"].get<std::vector<int>>();
      if (sec.bars <= 0) throw RecipeError(where + ": a section needs at least one bar");
      r.sections.push_back(std::move(sec));
    }
  } catch (const nlohmann::json::exception& e) {
    throw RecipeError(where + ": " + e.what());
  }
  // The id is measured in bytes, so a non-ASCII letter in UTF-8 counts more than once.
  if (r.id.size() != 5) throw RecipeError(where + ": song id must be five characters");
  if (r.bpm < 60 || r.bpm > 220) throw RecipeError(where + ": bpm out of range");
  if (r.sections.empty()) throw RecipeError(where + ": no sections");
  // The song's progression may not be empty, because a section without its own falls back to it.
  if (r.progression.empty()) throw RecipeError(where + ": empty progression");
  if (r.swing < 0 || r.swing > 0.3) throw RecipeError(where + ": swing must be within 0..0.3");
  return r;
}

Recipe LoadRecipe(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RecipeError(path + ": cannot open");
  std::stringstream ss;
  ss << in.rdbuf();
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(ss.str());
  } catch (const nlohmann::json::parse_error& e) {
    throw RecipeError(path + ": " + e.what());
  }
  return ParseRecipe(j, path);
}

}  // namespace lb::synth
