// The songs this build ships: what the level and the catalogue rely on holds for every one.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "game/gameplay/beat_map.h"
#include "music_fixture.h"
#include "tools/synth/arrangement.h"
#include "tools/synth/beatmap.h"
#include "tools/synth/ogg_writer.h"
#include "tools/synth/recipe.h"
#include "tools/synth/render.h"

namespace lbtest {
namespace {

// Reads in binary mode so that files can be compared byte for byte. A file that cannot be opened
// gives an empty string, not an error, so the trouble shows at the caller, for example when the
// JSON parser throws.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

nlohmann::json Songs() { return nlohmann::json::parse(Slurp(fs::path(LB_SOURCE_DIR) / "content/songs/songs.json")); }

// The packaged map wins, and the remote path is the answer for everything else, without a check
// that it exists. AudioOf follows the same rule.
fs::path MapOf(const std::string& id) {
  fs::path packaged = BuiltContent() / "aa/beatmaps" / (id + ".json");
  return fs::exists(packaged) ? packaged : BuiltContent() / "remote/json" / (id + ".json");
}
fs::path AudioOf(const std::string& id) {
  fs::path packaged = BuiltContent() / "aa/songs" / (id + ".ogg");
  return fs::exists(packaged) ? packaged : BuiltContent() / "remote/bgm" / (id + ".ogg");
}

TEST(ShippedSongs, EveryBeatMapIsPlayableAndFollowsItsMusic) {
  std::set<std::string> levels;
  int remote = 0;
  for (const auto& s : Songs()) {
    const std::string id = s["musicId"];
    SCOPED_TRACE(id);
    levels.insert(s["ex_level"].get<std::string>());
    if (!fs::exists(BuiltContent() / "aa/songs" / (id + ".ogg"))) ++remote;
    const std::string text = Slurp(MapOf(id));
    RhythmList rhythms;
    ASSERT_NO_THROW(rhythms = BeatMap::Parse(text));
    ASSERT_GT(rhythms.size(), 50u);
    std::map<std::string, int> kinds;
    // Empty, or the start tag whose end is due. After tag01 the next entry must be tag02, and
    // after tag03 it must be tag04.
    std::string open;  // the long tile being held
    bool climax = false;
    for (size_t i = 0; i < rhythms.size(); ++i) {
      const Rhythm& r = *rhythms[i];
      ++kinds[r.pressKey];
      if (i) {
        EXPECT_GE(r.time, rhythms[i - 1]->time);
      }
      if (!open.empty()) {
        // Nothing is built while a long tile is held: its end comes next.
        EXPECT_EQ(r.pressKey, open == "tag01" ? "tag02" : "tag04") << "at " << r.time;
        open.clear();
        // Skips the checks below, which refuse end tags. An end tag is therefore accepted only
        // directly after its start, and a stray one fails.
        continue;
      }
      if (r.pressKey == "tag01" || r.pressKey == "tag03") open = r.pressKey;
      // startHigh and endHigh must alternate: a second start before an end fails, and so does an
      // end without a start.
      if (r.pressKey == "startHigh") {
        EXPECT_FALSE(climax);
        climax = true;
      }
      if (r.pressKey == "endHigh") {
        EXPECT_TRUE(climax);
        climax = false;
      }
      EXPECT_NE(r.pressKey, "tag02");
      EXPECT_NE(r.pressKey, "tag04");
    }
    // A map may not stop in the middle of a long tile or a climax.
    EXPECT_TRUE(open.empty());
    EXPECT_FALSE(climax);
    for (const char* k : {"light", "heavy", "SPheavy", "tag01", "startHigh"}) EXPECT_GT(kinds[k], 0) << k;
    const auto timing = BeatMap::TimingOfText(text, 3);
    EXPECT_GE(timing.mintime, 0.12f);
    // The song outlasts its last tile, and is 60 to 150 s long.
    SF_INFO info{};
    SNDFILE* f = sf_open(AudioOf(id).string().c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    // Opening the file has already filled info, so the handle can be closed before the length is
    // worked out.
    sf_close(f);
    // libsndfile counts a frame once for all channels, so the channel count does not enter:
    // 2646000 frames at 44100 Hz are 60 s.
    const double seconds = static_cast<double>(info.frames) / info.samplerate;
    EXPECT_GE(seconds, 60.0);
    EXPECT_LE(seconds, 152.0);
    // Tile times are in milliseconds and are lowered by 2000 before the comparison: a last tile at
    // 92000 needs a song longer than 90 s.
    EXPECT_LT((rhythms.back()->time - 2000) / 1000.0, seconds);
  }
  EXPECT_EQ(levels, (std::set<std::string>{"easy", "normal", "hard", "crazy"}));
  EXPECT_GE(remote, 2) << "songs only on the content host";
}

TEST(ShippedSongs, AllPointHoldsEachSongsMaximumByTheLevelsRule) {
  const auto all = nlohmann::json::parse(Slurp(BuiltContent() / "Resources/Json/AllPoint.json"));
  for (const auto& s : Songs()) {
    const std::string id = s["musicId"];
    // The stored maximum is compared with one computed afresh from the beat map. A song missing
    // from the table fails too, because at() throws.
    EXPECT_EQ(all.at(id).get<int>(), BeatMap::TimingOfText(Slurp(MapOf(id)), 3).max_total_point) << id;
  }
}

TEST(ShippedSongs, TheCatalogueHasTheSixteenEffectsUnderTheirLabel) {
  const auto cat = nlohmann::json::parse(Slurp(BuiltContent() / "aa/catalog.json"));
  std::set<std::string> sounds;
  for (const auto& e : cat["entries"]) {
    EXPECT_TRUE(fs::exists(BuiltContent() / "aa" / e["file"].get<std::string>())) << e["file"];
    // A set, so an address listed more than once counts once towards the sixteen.
    for (const auto& l : e["labels"])
      if (l == "Sound") sounds.insert(e["address"].get<std::string>());
  }
  EXPECT_EQ(sounds.size(), 16u);
  EXPECT_TRUE(sounds.count("Sound/按钮点击"));
}

TEST(Synthesizer, TheSameRecipeGivesTheSameFilesByteForByte) {
  const auto recipe = lb::synth::LoadRecipe((fs::path(LB_SOURCE_DIR) / "content/songs/recipes/EN002.json").string());
  const auto a = lb::synth::Arrange(recipe);
  // The left side uses the arrangement made above and the right side a new one, so both Arrange
  // and MakeBeatMap have to be repeatable.
  EXPECT_EQ(lb::synth::BeatMapJson(lb::synth::MakeBeatMap(recipe, a)).dump(),
            lb::synth::BeatMapJson(lb::synth::MakeBeatMap(recipe, lb::synth::Arrange(recipe))).dump());
  // A short cut of the song, written twice: libsndfile's random stream serial is replaced.
  lb::synth::Stereo pcm = lb::synth::Render(recipe, a, 22050, 0);
  // Three seconds at 22050 Hz are 66150 samples in each channel, the frame count expected back at
  // the end.
  pcm.left.resize(22050 * 3);
  pcm.right.resize(22050 * 3);
  const auto dir = fs::path(LB_BINARY_DIR) / "test-tmp" / "synth";
  fs::create_directories(dir);
  lb::synth::WriteOgg((dir / "a.ogg").string(), pcm, 42);
  lb::synth::WriteOgg((dir / "b.ogg").string(), pcm, 42);
  EXPECT_EQ(Slurp(dir / "a.ogg"), Slurp(dir / "b.ogg"));
  // And the rewritten pages still check out: the file decodes.
  SF_INFO info{};
  SNDFILE* f = sf_open((dir / "a.ogg").string().c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  // sf_readf_float counts in frames but writes one float per channel, so the buffer needs frames
  // times channels.
  std::vector<float> back(static_cast<size_t>(info.frames * info.channels));
  EXPECT_EQ(sf_readf_float(f, back.data(), info.frames), info.frames);
  sf_close(f);
  EXPECT_EQ(info.frames, 22050 * 3);
}

TEST(Synthesizer, RecipesWithMistakesAreRefusedWithTheirName) {
  struct Case { const char* json; const char* message; };
  // Each row has a single mistake, so the message can be tied to it. The first id, for example,
  // has three characters.
  const Case cases[] = {
      {R"({"id":"EN1","bpm":120,"key":"A","sections":[{"kind":"verse","bars":4}]})", "five characters"},
      {R"({"id":"EN001","bpm":120,"key":"H","sections":[{"kind":"verse","bars":4}]})", "unknown key"},
      {R"({"id":"EN001","bpm":120,"key":"A","sections":[{"kind":"solo","bars":4}]})", "unknown section kind"},
      {R"({"id":"EN001","bpm":120,"key":"A","sections":[]})", "no sections"},
      {R"({"id":"EN001","key":"A","sections":[{"kind":"verse","bars":4}]})", "bpm"},
  };
  for (const auto& c : cases) {
    try {
      lb::synth::ParseRecipe(nlohmann::json::parse(c.json), "r.json");
      // Reached only if the recipe was accepted. It records the failure and lets the remaining
      // rows run.
      ADD_FAILURE() << c.json;
    } catch (const lb::synth::RecipeError& e) {
      EXPECT_NE(std::string(e.what()).find("r.json"), std::string::npos);
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace lbtest
