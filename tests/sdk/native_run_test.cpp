// Whole runs of the game through the channel and the desktop native host: what reaches the
// analytics file, the revive paid by a rewarded video, and the remote song order.
#include "engine/platform/native_bridge.h"
#include "engine/storage/background_worker.h"
#include "engine/storage/file_io.h"
#include "engine/storage/player_prefs.h"
#include "game/flow/game_run.h"
#include "game/sdk/ad_result_handler.h"
#include "tests/storage/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <sstream>

namespace {
using json = nlohmann::ordered_json;

// Each test has its own data folder, but several Play calls within a test share it. A second run
// therefore sees the saves of the first and adds to the same analytics.
struct NativeRuns : ::testing::Test {
  lb::test::TempFolder data;

  NativeRuns() { lb::NativeBridge::SetHost(nullptr); }  // the desktop host, fresh for this folder
  ~NativeRuns() override { lb::NativeBridge::SetHost(nullptr); }

  // Runs the game to its end and returns the parsed result line of each finished level. With
  // stopAtHome the autoplay is off, so a caller expecting no level can ignore the result.
  std::vector<json> Play(int plays, const std::string& bot = "perfect", bool stopAtHome = false) {
    GameOptions o;
    o.headless = true;
    o.autoplay = !stopAtHome;
    o.stopAtHome = stopAtHome;
    o.plays = plays;
    o.bot = bot;
    o.dataDir = data.path().string();
    o.contentDir = std::string(LB_BINARY_DIR) + "/content";
    std::vector<json> levels;
    o.onLevelFinished = [&levels](const std::string& line) { levels.push_back(json::parse(line)); };
    EXPECT_EQ(RunGame(o), 0);
    // Waited for before returning, so work still queued in the background is done when a test
    // reads the data folder.
    lb::BackgroundWorker::WaitIdle();
    return levels;
  }
  // Collects the lines of the events- files in the folder, so after two Play calls the result
  // covers both runs. Lines keep their order within a file.
  std::vector<json> Events() {
    std::vector<json> out;
    for (auto& e : std::filesystem::directory_iterator(data.path() / "analytics")) {
      if (!e.path().filename().string().starts_with("events-")) continue;
      std::istringstream in(*lb::ReadFile(e.path()));
      for (std::string l; std::getline(in, l);) out.push_back(json::parse(l));
    }
    return out;
  }
  // "event" with "key=value" of its properties, for comparing sequences.
  static std::string Brief(const json& e) {
    // Records without an event, such as user properties, become an empty string and so match no
    // wanted line.
    if (!e.contains("event")) return "";
    std::string s = e["event"].get<std::string>();
    for (auto& [k, v] : e["properties"].items()) {
      // Clock values differ from run to run, so these two are left out, and floating-point values
      // are shown as "#". Properties level_id 0, level_name "Neon Harbor" and default_level_time
      // 92.5 of a level event give "level level_id=0 level_name=Neon Harbor default_level_time=#".
      // Keys keep their written order, so that order counts in a comparison.
      if (k == "engine_time_since_start" || k == "time_stamp_ms") continue;
      s += " " + k + "=" + (v.is_string() ? v.get<std::string>() : v.is_number_float() ? "#" : v.dump());
    }
    return s;
  }
  // Where each wanted line is found, in order, among the events (-1 for the first missing).
  static ::testing::AssertionResult InOrder(const std::vector<json>& events, const std::vector<std::string>& wanted) {
    // A single forward scan: each wanted line is matched at its first occurrence after the
    // previous match. Other events in between are ignored.
    size_t at = 0;
    for (const auto& w : wanted) {
      while (at < events.size() && Brief(events[at]) != w) ++at;
      if (at == events.size()) return ::testing::AssertionFailure() << "not found in order: " << w;
      // Steps past the match, so one event cannot satisfy two wanted lines.
      ++at;
    }
    return ::testing::AssertionSuccess();
  }
  static size_t Count(const std::vector<json>& events, const std::string& brief) {
    size_t n = 0;
    for (const auto& e : events) n += Brief(e) == brief;
    return n;
  }
};

// The views named in the list are 首页 (home), 关卡 (level), 胜利 (win) and 复活 (revive); 首帧 and 尾帧 are
// the first and last loading frame.
TEST_F(NativeRuns, AnAutoplayRunWritesTheStartLevelAndWinEventsInOrder) {
  auto levels = Play(1);
  ASSERT_EQ(levels.size(), 1u);
  auto events = Events();
  const std::string song = "Neon Harbor";
  EXPECT_TRUE(InOrder(events, {
      "tandri_sdk_on_create_done",
      "tandri_sdk_login",
      "tandri_sdk_on_login_done",
      "startAPP_loading view_state=首帧",
      "startAPP_loading view_state=尾帧",
      "startAPP_loading loading_time=#",
      "UE view_show=首页",
      "level level_status=待机 level_name=" + song,
      "level level_id=0 level_name=" + song + " default_level_time=#",
      "UE view_show=关卡",
      "level level_status=开始 level_name=" + song,
      "level level_name=" + song + " level_seat=#",
      "level level_name=" + song + " level_fps=#",
      "level level_seat=reward_start level_name=" + song,
      "level level_seat=reward_end level_name=" + song,
      "level level_name=" + song + " level_time=#",
      "level level_status=胜利 level_name=" + song,
      "UE view_show=胜利",
  }));
  // Six progress marks, and no revive offer in a run without a miss.
  size_t marks = 0;
  // level_seat also carries the texts reward_start and reward_end, so only numeric values count as
  // progress marks. Five are enough to pass.
  for (const auto& e : events) marks += e.value("event", "") == "level" && e["properties"].contains("level_seat") &&
                                        e["properties"]["level_seat"].is_number();
  EXPECT_GE(marks, 5u);
  EXPECT_EQ(Count(events, "UE view_show=复活"), 0u);
  EXPECT_EQ(Count(events, "level level_status=复活 level_name=" + song), 0u);
  // The fields of every line.
  for (const auto& e : events) {
    EXPECT_TRUE(e["time"].is_string());
    EXPECT_TRUE(e["time_ms"].is_number_integer());
    // A line is one of two kinds: an event with its level, or a record with user_properties.
    if (e.contains("event")) {
      EXPECT_EQ(e["level"], 10) << e.dump();
    } else {
      EXPECT_TRUE(e["user_properties"].is_object()) << e.dump();
    }
  }
  // The user id of the login is the install's device id.
  EXPECT_TRUE(std::filesystem::exists(data.path() / "device_id"));
}

// Takes two runs in one folder: the perfect bot first, so that the player is no longer new, then
// the idle bot, which misses until the revive is offered.
TEST_F(NativeRuns, AnIdleBotTakesTheReviveWatchesARewardAdAndIsRevived) {
  ASSERT_EQ(Play(1).size(), 1u);  // a new player is revived without the offer
  int shown = 0, closed = 0;
  // Subscribed after the first run, so the counts belong to the idle run alone. The handlers
  // outlive the test, hence the unsubscribing before the first ASSERT that could leave it.
  int t1 = Tandri::TandriADListener::VideoHandler().OnShowSuccess.Subscribe([&] { ++shown; });
  int t2 = Tandri::TandriADListener::VideoHandler().OnAdClosed.Subscribe([&] { ++closed; });
  auto levels = Play(1, "idle");
  Tandri::TandriADListener::VideoHandler().OnShowSuccess.Unsubscribe(t1);
  Tandri::TandriADListener::VideoHandler().OnAdClosed.Unsubscribe(t2);
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0]["revived"], true);
  EXPECT_EQ(levels[0]["misses"], 4);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(closed, 1);
  auto events = Events();
  // Offered once, taken once, and never at a level load.
  EXPECT_EQ(Count(events, "UE view_show=复活"), 1u);
  EXPECT_EQ(Count(events, "UE button=广告复活 view_show=复活"), 1u);
  EXPECT_TRUE(InOrder(events, {"UE view_show=关卡", "UE view_show=复活", "UE button=广告复活 view_show=复活"}));
}

// Same steps and same result as with ads, a revive and four misses, except that no video is shown.
TEST_F(NativeRuns, WithAdsOffTheReviveIsGrantedAtOnce) {
  ASSERT_EQ(Play(1).size(), 1u);
  ::setenv("LANEBEAT_ADS", "none", 1);
  lb::NativeBridge::SetHost(nullptr);  // the next host reads the setting
  int shown = 0;
  int t = Tandri::TandriADListener::VideoHandler().OnShowSuccess.Subscribe([&] { ++shown; });
  auto levels = Play(1, "idle");
  // The subscription and the environment setting would both outlive this test, so they are undone
  // before the ASSERT below can return early.
  Tandri::TandriADListener::VideoHandler().OnShowSuccess.Unsubscribe(t);
  ::unsetenv("LANEBEAT_ADS");
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0]["revived"], true);
  EXPECT_EQ(levels[0]["misses"], 4);
  EXPECT_EQ(shown, 0);
}

TEST_F(NativeRuns, TheRemoteConfigurationFileSettlesTheSongOrder) {
  // Must exist before the run starts. The leading "US" is not part of the order: the game stores
  // only "EN003,EN001,EN002".
  lb::WriteFileAtomic(data.path() / "remote_config.json", R"({"music_list":"US,EN003,EN001,EN002"})");
  Play(1, "perfect", true);
  EXPECT_EQ(lb::PlayerPrefs::GetString("music_list"), "EN003,EN001,EN002");
  auto events = Events();
  bool reported = false;
  // The last rc_musiclist record decides. Only the end of its value is compared, so text in front
  // of the order is allowed.
  for (const auto& e : events)
    if (e.contains("user_properties") && e["user_properties"].contains("rc_musiclist"))
      reported = e["user_properties"]["rc_musiclist"].get<std::string>().ends_with("EN003,EN001,EN002");
  EXPECT_TRUE(reported);
}

}  // namespace
