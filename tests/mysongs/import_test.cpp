// Beat maps made from audio whose hits are known: the tiles fall on what is heard, the level
// can play them, and a perfect bot wins every one.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "game/gameplay/beat_map.h"
#include "game/scenes/level_sim.h"
#include "tests/mysongs/test_audio.h"
#include "tools/mysongs/song_import.h"
#include "tools/mysongs/drop_import.h"
#include "engine/input/input.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_run.h"

#include <thread>

namespace {
namespace fs = std::filesystem;
using namespace lb::mysongs;
using namespace lb::mysongs::testing;

fs::path TempDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("lanebeat_import_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Match {
  double precision = 0, recall = 0;
  double meanErrorMs = 0;  // signed, over the landings matched to a hit
};

// Landings within 50 ms of a known hit; known hits the level's floor leaves room for.
Match Score(const RhythmList& map, const std::vector<double>& onsets, double floorMs) {
  std::vector<double> landings;
  for (const auto& r : map)
    if (BeatMap::IsLandingKind(r->pressKey)) landings.push_back((r->time - BeatMap::LeadInMs) / 1000.0);
  auto near = [](const std::vector<double>& xs, double t) {
    for (double x : xs)
      if (std::abs(x - t) <= 0.05) return true;
    return false;
  };
  int hit = 0;
  double errSum = 0;
  for (double l : landings) {
    double best = 1;
    for (double o : onsets)
      if (std::abs(l - o) < std::abs(best)) best = l - o;
    if (std::abs(best) <= 0.05) ++hit, errSum += best;
  }
  std::vector<double> reachable;
  for (double o : onsets)
    if (reachable.empty() || (o - reachable.back()) * 1000 >= floorMs - 1) reachable.push_back(o);
  int found = 0;
  for (double o : reachable) found += near(landings, o);
  return {landings.empty() ? 0 : double(hit) / double(landings.size()),
          reachable.empty() ? 0 : double(found) / double(reachable.size()), hit ? errSum / hit * 1000 : 0};
}

struct ImportCase {
  const char* name;
  SongShape shape;
  Level level;
  double minRecall;
};

void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.name; }

class ImportMadeSong : public ::testing::TestWithParam<ImportCase> {};

TEST_P(ImportMadeSong, TilesFallOnTheHitsAndAPerfectBotWins) {
  const ImportCase& c = GetParam();
  const fs::path dir = TempDir(c.name);
  MadeSong song = MakeSong(c.shape);
  WriteWav(song, dir / "song.wav");
  ImportOptions o;
  o.dataDir = dir / "data";
  o.level = c.level;
  o.takenIds = {"MY001"};
  ImportedSong got = ImportSong(dir / "song.wav", o);
  EXPECT_EQ(got.id, "MY002");
  EXPECT_EQ(got.title, "song");

  const std::string text = ReadText(o.dataDir / "mysongs" / (got.id + ".json"));
  RhythmList map = BeatMap::Parse(text);
  const double floorMs = RuleOf(c.level).floorMs;
  EXPECT_GE(BeatMap::MinTimeCount(map), floorMs - 0.5);
  Match m = Score(map, song.onsets, floorMs);
  EXPECT_GE(m.precision, 0.9) << c.name;
  EXPECT_GE(m.recall, c.minRecall) << c.name;
  // Tiles land when the hit is heard, not a detector's latency before or after it.
  EXPECT_LT(std::abs(m.meanErrorMs), 8.0) << c.name;
  // Nothing lands in the silence before the music.
  for (const auto& r : map)
    EXPECT_GE((r->time - BeatMap::LeadInMs) / 1000.0, c.shape.silenceBefore - 0.06) << r->pressKey;

  LevelSimOptions sim;
  sim.beatMapJson = text;
  sim.bot = LevelBot::Perfect;
  sim.durationSeconds = float(song.samples.size()) / float(song.rate);
  LevelSimResult r = RunLevelSimulation(sim);
  EXPECT_TRUE(r.if_success) << c.name;
  EXPECT_EQ(r.misses, 0) << c.name;

  // The catalogue row: five characters, the "My songs" group, files beside it.
  auto index = nlohmann::json::parse(ReadText(o.dataDir / "mysongs" / "songs.json"));
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index[0]["musicId"], got.id);
  EXPECT_EQ(index[0]["ex_state"], "My songs");
  EXPECT_EQ(index[0]["ex_level"], LevelName(c.level));
  for (const char* key : {"musicFile", "coverFile", "json_vusk"})
    EXPECT_TRUE(fs::exists(o.dataDir / "mysongs" / std::string(index[0][key]))) << key;
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ImportMadeSong,
    ::testing::Values(ImportCase{"steady120", {120, 30}, Level::Normal, 0.9},
                      ImportCase{"fast150eighths", {150, 30, 0, 0, true}, Level::Crazy, 0.8},
                      ImportCase{"slow80", {80, 40}, Level::Easy, 0.9},
                      ImportCase{"drifting", {110, 45, 0, 4}, Level::Normal, 0.85},
                      ImportCase{"silentStart", {128, 30, 4.0}, Level::Hard, 0.85},
                      ImportCase{"heldPad", {100, 40, 0, 0, false, 12, 20}, Level::Normal, 0.85}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImportMadeSongs, AHeldChordBecomesALongTile) {
  const fs::path dir = TempDir("pad");
  MadeSong song = MakeSong({100, 40, 0, 0, false, 12, 20});
  WriteWav(song, dir / "pad.wav");
  ImportOptions o;
  o.dataDir = dir;
  ImportedSong got = ImportSong(dir / "pad.wav", o);
  RhythmList map = BeatMap::Parse(ReadText(dir / "mysongs" / (got.id + ".json")));
  bool held = false;
  for (size_t i = 0; i + 1 < map.size(); ++i)
    if (map[i]->pressKey == "tag01") {
      const double from = (map[i]->time - BeatMap::LeadInMs) / 1000, to = (map[i + 1]->time - BeatMap::LeadInMs) / 1000;
      held |= from >= 11.9 && from < 13 && to > 15;
    }
  EXPECT_TRUE(held);
  fs::remove_all(dir);
}

TEST(ImportMadeSongs, FilesWithNothingToPlayAreRefusedAndWriteNothing) {
  const fs::path dir = TempDir("refused");
  MadeSong silent;
  silent.samples.assign(size_t(20 * silent.rate), 0.f);
  WriteWav(silent, dir / "silent.wav");
  MadeSong tiny = MakeSong({120, 1.5});
  WriteWav(tiny, dir / "tiny.wav");
  std::ofstream(dir / "notaudio.mp3") << "<html>not a song</html>";
  for (const char* f : {"silent.wav", "tiny.wav", "notaudio.mp3", "missing.ogg"}) {
    ImportOptions o;
    o.dataDir = dir / "data";
    EXPECT_THROW(ImportSong(dir / f, o), ImportError) << f;
    EXPECT_FALSE(fs::exists(dir / "data" / "mysongs" / "songs.json")) << f;
  }
  fs::remove_all(dir);
}

TEST(ImportMadeSongs, EveryFormatLibsndfileWritesImports) {
  const fs::path dir = TempDir("formats");
  MadeSong song = MakeSong({124, 20});
  const std::pair<const char*, int> formats[] = {{"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                                 {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                                                 {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}};
  for (auto [ext, format] : formats) {
    const fs::path file = dir / (std::string("song.") + ext);
    WriteWav(song, file, format);
    ImportOptions o;
    o.dataDir = dir / ext;
    ImportedSong got = ImportSong(file, o);
    EXPECT_GE(got.landings, 30u) << ext;
    EXPECT_NEAR(got.bpm, 124, 2) << ext;
    EXPECT_TRUE(fs::exists(o.dataDir / "mysongs" / (got.id + "." + ext))) << ext;
  }
  fs::remove_all(dir);
}

// A file of many channels is read a few frames at a time: every frame still mixes down to
// the mean of its channels, and a cut keeps whole reads up to the limit.
TEST(ImportMadeSongs, ManyChannelsMixDownToTheirMeanAndLongFilesAreCut) {
  const fs::path dir = TempDir("channels");
  const fs::path file = dir / "wide.wav";
  constexpr int kChannels = 40, kFrames = 10000, kRate = 8000;
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = kChannels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<float> pcm(size_t(kFrames) * kChannels);
  for (int i = 0; i < kFrames; ++i)
    for (int c = 0; c < kChannels; ++c) pcm[size_t(i) * kChannels + c] = float((i % 97) - 48) / 100.f + (c % 2 ? 0.25f : -0.25f);
  ASSERT_EQ(sf_writef_float(f, pcm.data(), kFrames), kFrames);
  sf_close(f);

  const MonoAudio whole = DecodeMono(file.string());
  ASSERT_EQ(whole.samples.size(), size_t(kFrames));
  for (int i = 0; i < kFrames; ++i) ASSERT_NEAR(whole.samples[size_t(i)], float((i % 97) - 48) / 100.f, 1e-5) << i;

  const MonoAudio cut = DecodeMono(file.string(), 0.5);
  EXPECT_GE(cut.samples.size(), size_t(kRate / 2));
  EXPECT_LT(cut.samples.size(), size_t(kFrames));
  EXPECT_TRUE(std::equal(cut.samples.begin(), cut.samples.end(), whole.samples.begin()));
  fs::remove_all(dir);
}

TEST(ImportMadeSongs, IdsNeverRepeatAcrossImports) {
  const fs::path dir = TempDir("ids");
  MadeSong song = MakeSong({120, 20});
  WriteWav(song, dir / "a.wav");
  ImportOptions o;
  o.dataDir = dir;
  o.title = "Mine";
  o.takenIds = {"MY002"};
  std::vector<std::string> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(ImportSong(dir / "a.wav", o).id);
  EXPECT_EQ(ids, (std::vector<std::string>{"MY001", "MY003", "MY004"}));
  fs::remove_all(dir);
}

// A file dropped on the window joins the running game's catalogue under "My songs".
TEST(ImportByDrop, ADroppedFileJoinsTheRunningCatalogue) {
  const fs::path dir = TempDir("drop");
  MadeSong song = MakeSong({118, 20});
  WriteWav(song, dir / "dropped.wav");
  GameOptions o;
  o.headless = true;
  o.dataDir = (dir / "data").string();
  o.contentDir = std::string(LB_BINARY_DIR) + "/content";
  o.frames = 4000;
  std::string found;
  o.onFrame = [&](long long frame) {
    if (frame == 30) lb::Input::InjectFileDrop((dir / "dropped.wav").string());
    auto* gm = GameManager::Instance();
    if (frame > 30 && found.empty() && gm && gm->musicCenter) {
      if (const FlowSong* s = gm->musicCenter->Find("MY001")) found = s->musicName;
      // The import runs in real time beside the simulated clock: give it a moment per frame.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  lb::mysongs::InstallDropImport(o);
  EXPECT_EQ(RunGame(o), 0);
  EXPECT_EQ(found, "dropped");
  fs::remove_all(dir);
}

}  // namespace

namespace {

// The packaged songs were synthesized at known tempos: the import hears each one's beat or,
// for a song whose drums move in half time, every second beat.
TEST(ImportPackagedSongs, TempoIsTheSongsOrHalfOfIt) {
  const fs::path content = fs::path(LB_BINARY_DIR) / "content";
  for (const auto& recipe : fs::directory_iterator(fs::path(LB_SOURCE_DIR) / "content/songs/recipes")) {
    auto r = nlohmann::json::parse(ReadText(recipe.path()));
    const std::string id = r["id"];
    fs::path audio = content / "aa/songs" / (id + ".ogg");
    if (!fs::exists(audio)) audio = content / "remote/bgm" / (id + ".ogg");
    ASSERT_TRUE(fs::exists(audio)) << id;
    const double bpm = r["bpm"];
    const Analysis a = Analyse(DecodeMono(audio.string()));
    const bool beat = std::abs(a.bpm - bpm) < 2, half = std::abs(a.bpm - bpm / 2) < 2;
    EXPECT_TRUE(beat || half) << id << ": heard " << a.bpm << " for " << bpm;
  }
}

}  // namespace
