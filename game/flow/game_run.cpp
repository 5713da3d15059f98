#include "game/flow/game_run.h"
#include "game/flow/ad_card.h"
#include "game/gameplay/level_panels.h"

#include <optional>
#include <vector>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "engine/content/resources.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/net/network.h"
#include "engine/platform/device.h"
#include "engine/render/render_device.h"
#include "engine/core/main_thread.h"
#include "engine/storage/background_worker.h"
#include "engine/storage/persistent_data.h"
#include "engine/storage/player_prefs.h"
#include "engine/tween/tween.h"
#include "game/core/object_pool.h"
#include "game/flow/autoplay_bot.h"
#include "game/flow/flow_scenes.h"
#include "game/flow/flow_ui.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_flow.h"
#include "game/flow/level_outcome.h"
#include "game/look/language_manager.h"
#include "game/flow/loading_stall.h"
#include "game/flow/music_center_services.h"
#include "game/flow/settlement.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/point_count.h"
#include "game/gameplay/sliders.h"
#include "game/player/stored_keys.h"

std::string FinishedLevelJson() {
  const LevelOutcome& o = LevelOutcome::last;
  GameManager* gm = GameManager::Instance();
  Settlement* s = Settlement::Instance;
  nlohmann::ordered_json j;
  j["musicId"] = o.musicId;
  j["if_success"] = o.if_success;
  j["point"] = o.point;
  j["perfectCount"] = o.perfectCount;
  j["greatCount"] = o.greatCount;
  j["starcount"] = o.starcount;
  j["coin"] = o.coin;
  j["level_time"] = o.level_time;
  j["RecordText"] = s && s->RecordText ? s->RecordText->text() : "";
  j["nextid"] = s ? s->nextid : "";
  j["coinNum"] = CoinStarManager::Instance()->CoinNum();
  j["starNum"] = CoinStarManager::Instance()->StarNum();
  j["isNewPlayer"] = gm && gm->configCenter ? gm->configCenter->IsNewPlayer() : true;
  j["SelectedMusic"] = Stored::GetString("SelectedMusic", "");
  j["misses"] = o.misses;
  j["revived"] = o.revived;
  return j.dump();
}

namespace {
int RunGameOnce(const GameOptions& o) {
  AutoplayBot::Kind kind = AutoplayBot::Kind::Perfect;
  if (!AutoplayBot::Parse(o.bot, kind)) {
    std::fprintf(stderr, "unknown bot \"%s\" (perfect, great, idle, random)\n", o.bot.c_str());
    return 2;
  }
  lb::EngineConfig config;
  config.simulated = o.headless;
  config.seed = o.seed;
  lb::Engine engine(config);
  lb::Random::InitState(o.seed);
  if (!o.dataDir.empty()) lb::SetPersistentDataPath(o.dataDir);
  lb::Application::SetPersistentDataPath(lb::PersistentDataPath());
  if (!lb::PlayerPrefs::Open(lb::PersistentDataPath())) {
    long holder = 0;
    if (lb::PlayerPrefs::HeldByAnotherProcess(&holder)) {
      // Two games on one folder would each overwrite the other's progress.
      std::fprintf(stderr, "lanebeat: the data folder %s is in use by another lanebeat (process %ld); close it first\n",
                   lb::PersistentDataPath().c_str(), holder);
      return 4;
    }
    lb::Log::Warning("stored settings kept in memory for this run");
  }
  if (!o.contentDir.empty()) lb::Resources::SetContentDir(o.contentDir);
  lb::Application::SetSystemLanguage(lb::Device::SystemLanguage());
  LanguageManager::RunLanguage = o.language;
  lb::Audio::Init({o.headless ? lb::AudioDeviceKind::Null : lb::AudioDeviceKind::Sdl});
  if (!o.recordAudio.empty() && !lb::Audio::StartRecording(o.recordAudio)) {
    std::fprintf(stderr, "cannot record audio to %s\n", o.recordAudio.c_str());
    return 2;
  }
  // Packaged content needs no network; a windowed run asks the machine like a phone would.
  if (!o.headless) lb::Network::Install();
  if (!o.headless) {
    if (!lb::render::OpenWindow("lanebeat", 540, 960)) {
      std::fprintf(stderr, "cannot open a window (try --headless)\n");
      return 2;
    }
  }
  lb::Input::Reset();
  lb::EnsureInputSystem();
  lb::Tweens::Reserve(256);
  if (!o.song.empty()) Stored::SetString("SelectedMusic", o.song);
  // Nobody can press retry in a headless run: a song that cannot be had ends it.
  LoadingStall::Reset();
  if (o.headless) LoadingStall::giveUpSeconds = 60;

  GameManager::MakeServices = [] { return std::make_unique<MusicCenterServices>(); };
  flow_ui::drawsPictures = !o.screenshot.empty() || o.pictures;
  FlowScenes::MainGameBuilder = LevelFlow::BuildMainGame;
  FlowScenes::Register();
  AdCard::Install();
  lb::SceneManager::LoadSceneImmediate("Root");

  AutoplayBot autoplayBot(kind, o.seed);
  // A bot the caller hands one level to at a time (botTurn), made anew for each turn.
  std::optional<AutoplayBot> turnBot;
  int finished = 0;
  int exitCode = 0;
  bool reported = false;
  long long frames = 0;
  // A level that never ends (a bot that cannot start it) must not hang the run.
  const long long levelFrameCap = 60LL * 60 * 15;
  long long levelFrames = 0;
  // After the last level: frames left for the counters and stars to finish, then frames
  // left until the offscreen picture is taken.
  long long lingerFrames = -1;
  int shotFrames = -1;

  // Ends the run after this frame; the engine's loop then tells every component.
  auto stop = [&](int code) {
    if (code) exitCode = code;
    if (shotFrames < 0 && !o.screenshot.empty()) {
      // Headless runs draw only the last frames: software drawing of every frame would
      // cost more than the whole game.
      if (!lb::render::IsOpen() && !lb::render::UseOffscreen(1080, 1920)) {
        std::fprintf(stderr, "cannot render offscreen\n");
        exitCode = 2;
      } else {
        shotFrames = 2;
        return;
      }
    }
    lb::Application::Quit(exitCode);
  };

  // What the run does after each frame: report, steer the bot, and decide when to stop.
  auto afterFrame = [&] {
    if (lb::Application::isQuitting()) return;
    if (shotFrames >= 0) {
      if (--shotFrames > 0) return;
      if (!lb::render::SaveScreenshot(o.screenshot)) {
        std::fprintf(stderr, "cannot write %s\n", o.screenshot.c_str());
        exitCode = 2;
      }
      lb::Application::Quit(exitCode);
      return;
    }
    if (lingerFrames >= 0) {
      if (--lingerFrames < 0) stop(0);
      return;
    }
    ++frames;
    if (o.onFrame) o.onFrame(frames);
    if (LoadingStall::GivenUp()) {
      std::fprintf(stderr, "%s\n", LoadingStall::Reason().c_str());
      stop(3);
      return;
    }
    if (o.frames >= 0 && frames >= o.frames) return stop(0);
    const std::string scene = lb::SceneManager::GetActiveScene().name;
    if (o.stopAtHome && scene == "MainGame" && LevelFlow::Instance && LevelFlow::Instance->loaded) return stop(0);
    const std::string turn = !o.autoplay && o.botTurn ? o.botTurn() : std::string();
    if (turn.empty()) turnBot.reset();
    if (!o.autoplay && turn.empty()) return;
    if (!turn.empty() && !turnBot) {
      AutoplayBot::Kind turnKind = AutoplayBot::Kind::Perfect;
      AutoplayBot::Parse(turn, turnKind);
      turnBot.emplace(turnKind, o.seed);
    }
    AutoplayBot& bot = turnBot ? *turnBot : autoplayBot;
    if (scene == "MainGame" && Sliders::sliders && LevelFlow::Instance) {
      Sliders* s = Sliders::sliders;
      reported = false;
      ++levelFrames;
      // Let go once the run has stopped or the last landing is behind: the press must not
      // outlive the play area it was made on.
      if ((s->if_miss || s->level_over) && bot.pressed()) {
        bot.Release();
      } else if (LevelFlow::Instance->misspanel && LevelFlow::Instance->misspanel->activeSelf()) {
        // The revive offer: take it, or let its countdown run out.
        // While its rewarded video plays the card covers the button, as it does for a finger.
        const bool watching = LevelFlow::Instance->ad && LevelFlow::Instance->ad->watchingAd;
        if (o.acceptRevive && !watching) LevelFlow::Instance->PressRevive();
      } else if (LevelFlow::Instance->loaded && !s->ifCreatingCoin && (!s->StartPlay || s->if_continue) && !s->if_miss &&
                 !s->if_success) {
        bot.Press();
      } else if (s->StartPlay && Ball::Instance) {
        bot.Steer(*s, *Ball::Instance);
      }
      if (levelFrames > levelFrameCap) {
        std::fprintf(stderr, "level %s did not end within %lld frames\n", s->musicId.c_str(), levelFrameCap);
        stop(3);
      }
    } else if (scene == "Settlement" && Settlement::Instance) {
      levelFrames = 0;
      Settlement* st = Settlement::Instance;
      // A prompt over the results (the rating prompt) is closed as a player would.
      if (Settlement::CloseOpenPrompt && Settlement::CloseOpenPrompt()) return;
      if (st->if_played_animation || !st->hasStarted()) return;
      if (!reported) {
        reported = true;
        ++finished;
        const std::string line = FinishedLevelJson();
        if (o.json) std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        if (o.onLevelFinished) o.onLevelFinished(line);
        if (turnBot) return;
        if (finished >= o.plays) {
          // Let the counters and stars finish, so the last picture shows the whole result.
          lingerFrames = static_cast<long long>(1.5 / engine.config().frameDt + 0.5);
          return;
        }
        st->PressNextButton();
      }
    }
  };

  // One loop, the engine's, as a player's run has: quitting ends it and OnApplicationQuit
  // reaches every component. In the simulated clock the worker's reads and decodes land
  // before each frame, so a run repeats frame for frame whatever the machine's load.
  std::vector<int> hooks{engine.AddHook(lb::FramePhase::EndOfFrame, afterFrame, 1000)};
  if (o.headless) hooks.push_back(engine.AddHook(lb::FramePhase::FrameStart, [] { lb::BackgroundWorker::WaitIdle(); }, -1000));
  const int targetFps = lb::Application::targetFrameRate();
  // The real clock: about 60 frames a second.
  if (!o.headless) lb::Application::SetTargetFrameRate(60);
  lb::Application::CancelQuit();
  // A signal's code (128 + the signal) is the run's, unless the run failed first.
  const int quitCode = engine.Run();
  if (exitCode == 0) exitCode = quitCode;
  for (int id : hooks) engine.RemoveHook(id);
  lb::Application::SetTargetFrameRate(targetFps);
  lb::Application::CancelQuit();
  // Loads still in flight finish while their owners are alive; nothing of this run may
  // resume inside a later one.
  for (lb::GameObject* go : lb::AllGameObjects())
    go->ForEachComponent([](lb::Component* c) { c->StopAllCoroutines(); });
  for (int i = 0; i < 8; ++i) {
    lb::BackgroundWorker::WaitIdle();
    engine.RunFrame();
  }
  lb::PlayerPrefs::Save();
  lb::Tweens::KillAll();
  if (!o.recordAudio.empty()) lb::Audio::StopRecording();
  lb::Audio::Shutdown();
  if (lb::render::IsOpen()) lb::render::Close();
  GameManager::MakeServices = nullptr;
  FlowScenes::MainGameBuilder = nullptr;
  LoadingStall::Reset();
  flow_ui::drawsPictures = false;
  return exitCode;
}
}  // namespace

int RunGame(const GameOptions& o) {
  const int code = RunGameOnce(o);
  lb::MainThread::Clear();
  return code;
}
