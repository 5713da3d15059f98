// `lanebeat screen NAME`: one screen alone with fixture data (the registry is in cmd_screen.h).
#include "app/cmd_screen.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/commands.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/render/display_link.h"
#include "engine/render/render_device.h"
#include "engine/storage/persistent_data.h"
#include "engine/storage/player_prefs.h"
#include "game/flow/game_run.h"
#include "game/flow/level_flow.h"
#include "game/gameplay/sliders.h"
#include "game/look/language_manager.h"
#include "game/player/stored_keys.h"

// Opens one registered screen by running the real game and steering it there frame by frame.
// Screens() creates its map on first use, so LB_SCREEN registrations in other files work in
// whatever order static initialisers run. ScreenCommand merges the fixture, writes its stored
// values into the data folder, asks the screen's opener for a step and then calls RunGame. From
// there the onFrame callback drives everything: it calls the step until the screen is up, lets it
// settle, takes the picture and quits.
std::map<std::string, ScreenDef>& Screens() {
  static std::map<std::string, ScreenDef> screens;
  return screens;
}

namespace screen_steps {

bool AtHome() {
  return lb::SceneManager::GetActiveScene().name == "MainGame" && LevelFlow::Instance && LevelFlow::Instance->loaded;
}

// The step has two phases, told apart by since: negative means that play has not begun. Until then
// it names the bot once the home screen is up and waits for StartPlay; afterwards it only measures
// time. Since botTurn is not written again in the second phase, a caller may clear it there to
// take the level away from the bot.
ScreenStep PlayFromHome(std::string bot, float seconds) {
  return [bot = std::move(bot), seconds, since = -1.0](ScreenRun& run) mutable {
    if (since < 0) {
      if (run.botTurn.empty() && AtHome()) run.botTurn = bot;
      if (!Sliders::sliders || !Sliders::sliders->StartPlay) return false;
      since = lb::Time::timeAsDouble();
    }
    return lb::Time::timeAsDouble() - since >= seconds;
  };
}

ScreenStep OpenFromHome(std::string scene, std::function<bool()> ready) {
  // asked makes the scene load a single request although the step runs every frame. ready() is
  // called only once the wanted scene is active, so it may rely on that.
  return [scene = std::move(scene), ready = std::move(ready), asked = false](ScreenRun&) mutable {
    if (!asked) {
      if (!AtHome()) return false;
      lb::SceneManager::LoadScene(scene);
      asked = true;
      return false;
    }
    return lb::SceneManager::GetActiveScene().name == scene && ready();
  };
}

}  // namespace screen_steps

namespace {

// Writes the fixture's stored values, each in the form the key register gives it.
bool WriteStored(const nlohmann::json& stored, const std::filesystem::path& dir) {
  // This engine lives only for this function, so it is gone before RunGame starts the game.
  lb::Engine engine;
  lb::SetPersistentDataPath(dir);
  lb::PlayerPrefs::Open(dir);
  for (const auto& [key, value] : stored.items()) {
    const StoredKey* k = FindStoredKey(key);
    if (!k) {
      std::fprintf(stderr, "fixture: \"%s\" is not a registered stored key\n", key.c_str());
      return false;
    }
    // get() throws when the JSON type does not fit the key's form, for instance the text "3" for a
    // PlainInt key; ScreenCommand catches that and reports it.
    switch (k->form) {
      case KeyForm::PlainInt: Stored::SetInt(key, value.get<int>()); break;
      case KeyForm::Flag: Stored::SetFlag(key, value.get<bool>()); break;
      case KeyForm::PlainString:
      case KeyForm::EnumName: Stored::SetString(key, value.get<std::string>()); break;
      case KeyForm::EncryptedInt: Stored::SetEncryptedInt(key, value.get<int>()); break;
      case KeyForm::EncryptedFloat: Stored::SetEncryptedFloat(key, value.get<float>()); break;
      case KeyForm::EncryptedString: Stored::SetEncryptedString(key, value.get<std::string>()); break;
    }
  }
  lb::PlayerPrefs::Close();
  return true;
}

void ListScreens() {
  for (const auto& [name, def] : Screens()) std::printf("%-14s %s\n", name.c_str(), def.summary.c_str());
}

int ScreenCommand(int argc, char** argv) {
  CLI::App app{"Opens one screen alone with fixture data", "screen"};
  std::string name, fixtureFile, screenshot, dataDir, contentDir, language;
  bool list = false, window = false;
  int settle = -1;
  app.add_option("NAME", name, "the screen (--list names them)");
  app.add_flag("--list", list, "the screens and what each shows");
  app.add_option("--fixture", fixtureFile, "JSON file whose fields replace the screen's fixture defaults");
  app.add_option("--screenshot", screenshot, "PNG of the screen (headless); without it a window shows the screen");
  app.add_flag("--window", window, "with --screenshot: show the screen in a window and take the picture from the window");
  app.add_option("--settle", settle, "frames run once the screen is up (default: the fixture's \"settle\")")->check(CLI::NonNegativeNumber);
  app.add_option("--data-dir", dataDir, "folder of the stored settings (default: a fresh folder, removed afterwards)");
  app.add_option("--content-dir", contentDir, "packaged content folder");
  app.add_option("--language", language, "language of the screen's texts (English, Russian, ...)")
      ->check([](const std::string& v) { return LanguageManager::IsLanguageName(v) ? std::string() : "unknown language " + v; });
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  if (list || name.empty()) {
    ListScreens();
    // A requested list is a success; a missing name gets the same list but exit code 2.
    return name.empty() && !list ? 2 : 0;
  }
  auto def = Screens().find(name);
  if (def == Screens().end()) {
    std::fprintf(stderr, "no screen \"%s\"; the screens are:\n", name.c_str());
    ListScreens();
    return 2;
  }

  nlohmann::json fixture = nlohmann::json::parse(def->second.defaults);
  if (!fixtureFile.empty()) {
    std::ifstream in(fixtureFile);
    // With exceptions turned off a parse error yields a discarded value, so a missing file and
    // malformed JSON end in the same message.
    nlohmann::json over = nlohmann::json::parse(in, nullptr, false);
    if (!in || over.is_discarded() || !over.is_object()) {
      std::fprintf(stderr, "fixture %s is not a readable JSON object\n", fixtureFile.c_str());
      return 2;
    }
    // Merge patch works field by field, also inside nested objects: {"settle": 5} leaves "stored"
    // as it was, and {"stored": null} removes it. Arrays are replaced whole.
    fixture.merge_patch(over);
  }

  // A fresh data folder unless one is given: the fixture is all the screen knows.
  std::filesystem::path data = dataDir;
  const bool ownData = dataDir.empty();
  if (ownData) {
    std::string pattern = (std::filesystem::temp_directory_path() / "lanebeat-screen-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (!::mkdtemp(pattern.data())) {
      std::fprintf(stderr, "cannot make a data folder\n");
      return 2;
    }
    data = pattern;
  }
  // Removed at the end, and also when a lost display ends the run at once.
  struct RemoveData {
    // Empty when the user named a data folder; neither the destructor nor the display-loss handler
    // then deletes anything.
    std::filesystem::path dir;
    int onLoss = 0;
    explicit RemoveData(std::filesystem::path d) : dir(std::move(d)) {
      // The handler keeps its own copy of the path and so does not depend on this object. The
      // destructor withdraws it before removing the folder in the normal way.
      if (!dir.empty()) onLoss = lb::render::AtDisplayLoss([d = dir] {
        std::error_code ec;
        std::filesystem::remove_all(d, ec);
      });
    }
    ~RemoveData() {
      if (onLoss) lb::render::ForgetDisplayLoss(onLoss);
      std::error_code ec;
      if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
  } removeData{ownData ? data : std::filesystem::path()};

  if (fixture.contains("stored")) {
    try {
      if (!WriteStored(fixture["stored"], data)) return 2;
    } catch (const nlohmann::json::exception& e) {
      std::fprintf(stderr, "fixture: a stored value has the wrong type (%s)\n", e.what());
      return 2;
    }
  }

  GameOptions o;
  // A picture is taken headless unless --window asks for a real window; without --screenshot there
  // is always a window.
  o.headless = !screenshot.empty() && !window;
  o.pictures = true;
  o.dataDir = data.string();
  o.contentDir = contentDir;
  o.language = language;
  o.song = fixture.value("song", std::string());
  o.seed = fixture.value("seed", 1ULL);
  // -1 means that --settle was not given. The command line wins over the fixture, and the fixture
  // over 30.
  if (settle < 0) settle = fixture.value("settle", 30);
  // run refers to o rather than copying it, so options changed by the opener or set below reach
  // RunGame. Both must outlive the game run, as the callbacks capture them by reference.
  ScreenRun run{fixture, o};
  ScreenStep step;
  try {
    // Openers read required fields with at(), so a fixture without one, such as "bot" for a level,
    // throws here, before the game starts.
    step = def->second.open(run);
  } catch (const nlohmann::json::exception& e) {
    std::fprintf(stderr, "fixture of %s: %s\n", name.c_str(), e.what());
    return 2;
  }
  o.botTurn = [&run] { return run.botTurn; };
  // A screen that never comes up must not hang the command.
  const long long cap = 60LL * 120;
  // The frame on which the step first answered true, or -1 before that. It splits onFrame into
  // bringing the screen up and letting it settle.
  long long upAt = -1;
  int code = 0;
  o.onFrame = [&](long long frame) {
    run.frame = frame;
    if (upAt < 0) {
      if (step(run)) {
        upAt = frame;
        if (o.headless && !lb::render::UseOffscreen(1080, 1920)) {
          std::fprintf(stderr, "cannot render offscreen\n");
          code = 2;
          lb::Application::Quit(2);
        }
      } else if (frame > cap) {
        // The limit is 7200 frames, two minutes at 60 frames a second.
        std::fprintf(stderr, "screen %s did not come up within %lld frames\n", name.c_str(), cap);
        code = 3;
        lb::Application::Quit(3);
      }
      return;
    }
    // Without a screenshot the screen simply stays open. Otherwise at least one more frame passes,
    // since offscreen rendering is switched on only in the frame the screen came up: up at frame
    // 100, the picture is taken at 130 with settle 30 and at 101 with settle 0.
    if (screenshot.empty() || frame < upAt + std::max(settle, 1)) return;
    if (!lb::render::SaveScreenshot(screenshot)) {
      std::fprintf(stderr, "cannot write %s\n", screenshot.c_str());
      code = 2;
    }
    lb::Application::Quit(code);
  };
  const int ran = RunGame(o);
  // A failure noted in onFrame takes precedence over the game's own exit code.
  return code ? code : ran;
}

}  // namespace

LB_COMMAND("screen", ScreenCommand);
