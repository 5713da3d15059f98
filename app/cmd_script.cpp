/*
 * Drives a whole game from a script, which is parsed before the game starts so that a syntax error
 * costs no run. The runner then takes a step on each frame and quits the game when it has no more
 * to do. Two commands are added here: pref prints a stored value, and play lends the level to a
 * bot. For play, the bot's name goes into a shared string that the game reads through botTurn, and
 * the command ends when onLevelFinished adds a result line.
 */
#include "app/cmd_script.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/storage/player_prefs.h"
#include "engine/ui/ui_script.h"
#include "game/flow/autoplay_bot.h"
#include "game/flow/game_run.h"
#include "game/player/stored_keys.h"

namespace {

// A bot that cannot end its level (an idle one a new player's revives keep alive) fails here.
constexpr int kLevelLimitSeconds = 600;

// Two letters and three digits, as in EN001. The casts matter because the character tests are
// undefined for negative char values.
bool IsSongId(std::string_view s) {
  return s.size() == 5 && std::isalpha(static_cast<unsigned char>(s[0])) && std::isalpha(static_cast<unsigned char>(s[1])) &&
         std::isdigit(static_cast<unsigned char>(s[2])) && std::isdigit(static_cast<unsigned char>(s[3])) &&
         std::isdigit(static_cast<unsigned char>(s[4]));
}

// A stored value read in its registered form (encrypted ones decrypted); null when absent.
nlohmann::json PrefValue(const std::string& key) {
  if (!Stored::HasKey(key)) return nullptr;
  KeyForm form = KeyForm::PlainString;
  bool known = true;
  // The register is asked first, then the key's shape: EN001 alone is an encrypted int, and EN001
  // with a suffix is a flag for the two suffixes named below and an encrypted int for others.
  if (const StoredKey* k = FindStoredKey(key)) {
    form = k->form;
  } else if (IsSongId(key)) {
    form = KeyForm::EncryptedInt;
  } else if (key.size() > 5 && IsSongId(std::string_view(key).substr(0, 5))) {
    const std::string suffix = key.substr(5);
    form = suffix == SongKeys::unLockState || suffix == SongKeys::isLike ? KeyForm::Flag : KeyForm::EncryptedInt;
  } else {
    known = false;
  }
  if (!known) {
    // Not in the register: whatever form it was written in.
    std::string s = lb::PlayerPrefs::GetString(key, "");
    if (!s.empty()) return s;
    return lb::PlayerPrefs::GetInt(key, 0);
  }
  switch (form) {
    case KeyForm::PlainInt: return Stored::GetInt(key, 0);
    case KeyForm::Flag: return Stored::GetFlag(key, false);
    case KeyForm::PlainString:
    case KeyForm::EnumName: return Stored::GetString(key, "");
    case KeyForm::EncryptedInt: return Stored::GetEncryptedInt(key, 0);
    case KeyForm::EncryptedFloat: return Stored::GetEncryptedFloat(key, 0.f);
    case KeyForm::EncryptedString: return Stored::GetEncryptedString(key, "");
  }
  return nullptr;
}

}  // namespace

int RunScript(GameOptions o, const std::string& file) {
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "cannot read script %s\n", file.c_str());
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  lb::ScriptParse parsed = lb::ParseScript(text.str(), {"play", "pref"});
  if (parsed.errorLine) {
    std::fprintf(stderr, "script %s line %d: %s\n", file.c_str(), parsed.errorLine, parsed.error.c_str());
    return 3;
  }

  // The bot that has the level now, and the result lines of the levels it finished.
  auto turn = std::make_shared<std::string>();
  // Shared because the hooks, the pending play command and the game's callbacks all use them.
  auto lines = std::make_shared<std::vector<std::string>>();
  lb::ScriptRunner::Hooks hooks;
  hooks.start = [turn, lines](const lb::ScriptCommand& c, lb::ScriptRunner::Custom& run, std::string& why) {
    if (c.name == "pref") {
      if (c.args.size() != 1) return why = "pref takes one key", false;
      nlohmann::ordered_json j;
      j["pref"] = c.args[0];
      j["value"] = PrefValue(c.args[0]);
      // The replace handler keeps invalid UTF-8 in a value from throwing.
      std::printf("%s\n", j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
      std::fflush(stdout);
      return true;
    }
    // play BOT
    AutoplayBot::Kind kind;
    if (c.args.size() != 1 || !AutoplayBot::Parse(c.args[0], kind)) return why = "play takes a bot: perfect, great, idle or random", false;
    const std::string scene = lb::SceneManager::GetActiveScene().name;
    if (scene != "MainGame" && scene != "LoadingGame") return why = "no level to play (the active scene is \"" + scene + "\")", false;
    *turn = c.args[0];
    // Earlier levels' lines stay in the list, so play waits for growth past this count: with two
    // lines now, the third ends it.
    const size_t before = lines->size();
    const double until = lb::Time::unscaledTimeAsDouble() + kLevelLimitSeconds;
    // False with an empty reason means keep waiting; false with a reason fails the script.
    run.done = [turn, lines, before, until](std::string& why) {
      if (lines->size() == before) {
        if (lb::Time::unscaledTimeAsDouble() > until) why = "the level did not end within " + std::to_string(kLevelLimitSeconds) + " s";
        return false;
      }
      turn->clear();
      std::printf("%s\n", lines->back().c_str());
      std::fflush(stdout);
      return true;
    };
    return true;
  };

  lb::ScriptRunner runner(file, std::move(parsed.commands), std::move(hooks));
  o.autoplay = false;
  o.json = false;
  o.pictures = true;
  o.botTurn = [turn] { return *turn; };
  o.onLevelFinished = [lines](const std::string& line) { lines->push_back(line); };
  // The runner is captured by reference, which holds because RunGame returns before it goes out of
  // scope.
  o.onFrame = [&runner](long long) {
    if (!runner.Step()) lb::Application::Quit(0);
  };
  const int code = RunGame(o);
  // The game can also end by itself, which counts as a failure if commands were left.
  if (!runner.failed() && !runner.finished()) runner.Fail("the game ended before the script did");
  if (runner.failed()) {
    std::fprintf(stderr, "%s\n", runner.error().c_str());
    return 3;
  }
  return code;
}
