// Ctrl-C, SIGTERM, a hang-up and closing the window end the run at once and cleanly: the
// frame in progress commits its writes, the quit hooks run, and the exit code tells which
// signal it was.
#include <gtest/gtest.h>

#include <SDL.h>

#include <csignal>
#include <fstream>

#include "engine/core/application.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/render_device.h"
#include "engine/storage/player_prefs.h"
#include "game/player/data_check.h"
#include "tests/safety/process.h"

namespace {

struct QuitRecorder : lb::Component {
  static inline int quits = 0;
  void OnApplicationQuit() override { ++quits; }
};

TEST(QuitSignals, ARealSignalEndsTheLoopAfterItsFrameWithTheQuitHooks) {
  lb::Application::InstallQuitSignals();
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    lb::Application::ResetForTests();
    safety::TempDir data("quit");
    ASSERT_TRUE(lb::PlayerPrefs::Open(data.path()));
    QuitRecorder::quits = 0;
    {
      lb::Engine engine;
      lb::GameObject::Create("recorder")->AddComponent<QuitRecorder>();
      int frames = 0;
      engine.AddHook(lb::FramePhase::Render, [&] {
        if (++frames == 3) {
          lb::PlayerPrefs::SetInt("frame", frames);
          std::raise(sig);  // arrives mid-frame, as a real one would
        }
      });
      EXPECT_EQ(engine.Run(), 128 + sig);
      EXPECT_EQ(frames, 4);  // the frame after the signal is the last
      EXPECT_EQ(QuitRecorder::quits, 1);
    }
    lb::PlayerPrefs::Close();
    ASSERT_TRUE(lb::PlayerPrefs::Open(data.path()));
    EXPECT_EQ(lb::PlayerPrefs::GetInt("frame"), 3);
    lb::PlayerPrefs::Close();
  }
  lb::Application::ResetForTests();
}

// The close button sends the window's close event and, for the last window, a quit event;
// either one alone ends the run, through the same pump a player's clicks go through.
TEST(QuitSignals, ClosingTheWindowEndsTheLoopAfterItsFrameWithTheQuitHooks) {
  struct Case {
    const char* name;
    SDL_Event event;
  };
  SDL_Event quit{}, close{};
  quit.type = SDL_QUIT;
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  for (Case c : {Case{"quit", quit}, Case{"window close", close}}) {
    SCOPED_TRACE(c.name);
    lb::Application::ResetForTests();
    safety::TempDir data("close");
    ASSERT_TRUE(lb::PlayerPrefs::Open(data.path()));
    QuitRecorder::quits = 0;
    {
      lb::Engine engine;
      ASSERT_TRUE(lb::render::OpenWindow("lanebeat", 108, 192));
      lb::GameObject::Create("recorder")->AddComponent<QuitRecorder>();
      int frames = 0;
      engine.AddHook(lb::FramePhase::Render, [&] {
        if (++frames == 3) {
          lb::PlayerPrefs::SetInt("frame", frames);
          SDL_Event e = c.event;
          ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        }
        if (frames > 30) lb::Application::Quit(99);  // the close went unheard
      });
      EXPECT_EQ(engine.Run(), 0);
      EXPECT_EQ(frames, 4);  // the frame after the click is the last
      EXPECT_EQ(QuitRecorder::quits, 1);
      lb::render::Close();
    }
    lb::PlayerPrefs::Close();
    ASSERT_TRUE(lb::PlayerPrefs::Open(data.path()));
    EXPECT_EQ(lb::PlayerPrefs::GetInt("frame"), 3);
    lb::PlayerPrefs::Close();
  }
  lb::Application::ResetForTests();
}

// The whole game, stopped by a signal in the middle of its second level.
TEST(QuitSignals, TheGameStopsAtOnceOnSigtermAndCtrlCAndKeepsWhatItSettled) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    safety::TempDir work("signal");
    const std::filesystem::path out = work.path() / "out.jsonl";
    pid_t game = safety::Start(safety::AutoplayArgs(work.path() / "data", 20), out.string());
    // After the first results screen's line, a little way into the next level.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (std::string text; std::chrono::steady_clock::now() < until;) {
      std::ifstream in(out);
      if (std::getline(in, text) && !text.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(game, sig);
    // A game that ignores the signal is killed at the end of the wait, and fails here.
    const int status = safety::Wait(game, std::chrono::seconds(20));
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    DataCheck::Report r = DataCheck::Inspect(work.path() / "data");
    EXPECT_TRUE(r.problems.empty()) << ::testing::PrintToString(r.problems);
    EXPECT_GE(r.values["played"], 1);
  }
}

}  // namespace
