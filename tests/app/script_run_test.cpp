// Scripts through the real game: the executable from its first scene, driven only by the
// script's taps, keys and bots, answering with its dumps, stored values and exit code.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// The code stays -1 when the command did not exit normally, so it cannot be mistaken for an exit
// code of the game.
struct Result {
  int code = -1;
  std::vector<std::string> lines;  // stdout
  std::string err;
};

// Each test has a temporary folder of its own, so it starts without stored data. Several calls of
// Run within one test share the data folder, while the script and the error text are overwritten
// each time.
class ScriptRuns : public ::testing::Test {
protected:
  std::filesystem::path dir;
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "lanebeat-script-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
  }
  void TearDown() override {
    // With an error code passed in, a failed removal does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Blocks until the game exits. Its stdout comes through the pipe and its stderr goes to a file,
  // so error text cannot mix with the JSON lines.
  Result Run(const std::string& script) {
    const auto file = dir / "s.txt";
    // The temporary stream closes at the end of this statement, so the whole script is on disk
    // before the game opens it.
    std::ofstream(file) << script;
    const std::string cmd = std::string(LB_BINARY_DIR) + "/bin/lanebeat --headless --json --seed 3 --script " + file.string() +
                            " --data-dir " + (dir / "data").string() + " --content-dir " + LB_BINARY_DIR + "/content 2>" +
                            (dir / "err.txt").string();
    Result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    std::array<char, 1 << 16> buf{};
    std::string out;
    while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    // The pipe has been read to its end by now; closing it earlier could cut off a game that is
    // still writing.
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);) r.lines.push_back(l);
    std::stringstream err;
    err << std::ifstream(dir / "err.txt").rdbuf();
    r.err = err.str();
    return r;
  }
};

TEST_F(ScriptRuns, APlayedLevelEndsOnTheResultsAndTheNextButtonLoadsTheNextSong) {
  Result r = Run(
      "wait-scene MainGame\n"
      "expect DRAG TO PLAY\n"
      "play perfect\n"
      "expect NEXT\n"
      "pref SelectedMusic\n"
      "tap-text NEXT\n"
      "wait-scene LoadingGame 5\n"
      "wait-scene MainGame 60\n"
      "key Escape\n"
      "dump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  // One line each from play, pref and dump, in script order; the other steps print nothing when
  // they succeed.
  ASSERT_EQ(r.lines.size(), 3u);
  auto level = nlohmann::json::parse(r.lines[0]);
  EXPECT_EQ(level["musicId"], "EN001");
  EXPECT_EQ(level["if_success"], true);
  auto pref = nlohmann::json::parse(r.lines[1]);
  EXPECT_EQ(pref["pref"], "SelectedMusic");
  // The script reads the preference before it taps NEXT, so the next song must already be stored
  // when the results show.
  EXPECT_EQ(pref["value"], level["nextid"]);
  auto dump = nlohmann::json::parse(r.lines[2]);
  EXPECT_EQ(dump["dump"], 1);
  EXPECT_EQ(dump["scene"], "MainGame");
  bool hint = false;
  // Objects without a text count as empty instead of throwing.
  for (auto& o : dump["objects"]) hint = hint || o.value("text", "") == "DRAG TO PLAY";
  EXPECT_TRUE(hint) << "the next song waits on its home screen";
}

TEST_F(ScriptRuns, AFailedStepEndsTheRunWithItsLine) {
  struct Case {
    const char* script;
    const char* line;
  };
  const Case cases[] = {
      {"wait-scene MainGame\n# the results are not up yet\nexpect NEW RECORD\n", "line 3: no visible text contains \"NEW RECORD\""},
      {"wait 0.1\nfly away\n", "line 2: unknown command \"fly\""},
      {"wait-scene Settlement 2\n", "line 1: scene \"Settlement\" did not come within 2 s"},
      {"wait-scene MainGame\nplay lucky\n", "line 2: play takes a bot"},
      // A new player's revives keep an idle bot's level going for ever.
      {"wait-scene MainGame\nplay idle\n", "line 2: the level did not end within 600 s"},
  };
  for (const Case& c : cases) {
    Result r = Run(c.script);
    EXPECT_EQ(r.code, 3) << c.script;
    // Only the start of the message is compared, so it may go on with further detail after the
    // expected words.
    const std::string want = "script " + (dir / "s.txt").string() + " " + c.line;
    EXPECT_EQ(r.err.substr(0, want.size()), want) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

// The song hall as a player uses it: the menu, a group tab and back, a search that finds
// nothing and one typed in the wrong case, the cancel button, then the third row's song.
TEST_F(ScriptRuns, ASessionInTheSongHallStartsTheThirdRowsSong) {
  // The first level is played because the menu is missing until then. The dump is taken after the
  // search is cancelled and just before the tap, so it shows the list that the tap acts on. The 2
  // in "tap Playbtn 2" counts from zero and matches buttons[2] below.
  Result r = Run(
      "wait-scene MainGame\n"
      "expect-no SONGS\n"  // a new player's home shows no menu
      "play perfect\n"
      "tap-text HOME\n"
      "wait-scene MainGame 30\n"
      "tap ranking\n"  // another tab's screen, and back
      "wait 1\n"
      "expect Month\n"
      "key Escape\n"
      "wait 1\n"
      "expect-no Month\n"
      "tap music\n"
      "wait 1\n"
      "expect ALL SONGS\n"
      "tap Navigation/hot\n"
      "wait 0.5\n"
      "expect-no Midnight Relay\n"
      "tap Navigation/All\n"
      "wait 0.5\n"
      "tap SearchList\n"
      "type zzzz\n"
      "wait 0.5\n"
      "expect NO SONGS FOUND\n"
      "clear\n"
      "type mIDNIGHT\n"
      "wait 0.5\n"
      "expect Midnight Relay\n"
      "expect-no NO SONGS FOUND\n"
      "tap cancelBtn\n"
      "wait 1\n"
      "expect-no CANCEL\n"
      "dump\n"
      "tap Playbtn 2\n"
      "wait-scene LoadingGame 5\n"
      "wait-scene MainGame 60\n"
      "play perfect\n"
      "key Escape\n");
  ASSERT_EQ(r.code, 0) << r.err;
  // The first level's result, the dump, then the result of the level started from the song hall.
  ASSERT_EQ(r.lines.size(), 3u);
  auto dump = nlohmann::json::parse(r.lines[1]);
  // The third play button from the top, and the title on its row.
  std::vector<std::pair<float, std::string>> buttons, titles;
  for (auto& o : dump["objects"]) {
    const std::string path = o["path"];
    // The middle of the object's height: a rect with y 900 and height 120 gives 960. Middles let a
    // button and a title of different heights be matched by row.
    const float y = o["rect"][1].get<float>() + o["rect"][3].get<float>() / 2;
    if (path.ends_with("/Playbtn") && o["tappable"] == true) buttons.emplace_back(y, path);
    if (path.ends_with("MusicUIItem/musicName")) titles.emplace_back(y, o["text"]);
  }
  // Pairs sort by their first member, so the buttons run by ascending y.
  std::sort(buttons.begin(), buttons.end());
  ASSERT_GE(buttons.size(), 3u);
  // A title belongs to the button when their middles are less than 100 apart: a button at 960
  // takes a title at 1000 but not one at 1100.
  std::string title;
  for (auto& [y, t] : titles)
    if (std::abs(y - buttons[2].first) < 100) title = t;
  // The dump gives the song's title while the level's result gives its id, so the song list
  // translates one into the other.
  nlohmann::json songs;
  std::ifstream(std::string(LB_SOURCE_DIR) + "/content/songs/songs.json") >> songs;
  std::string id;
  for (auto& s : songs)
    if (s["musicName"] == title) id = s["musicId"];
  // The id is empty when the title found on the row matches no song in the list.
  ASSERT_FALSE(id.empty()) << title;
  auto level = nlohmann::json::parse(r.lines[2]);
  EXPECT_EQ(level["musicId"], id);
  EXPECT_EQ(level["if_success"], true);
}

}  // namespace
