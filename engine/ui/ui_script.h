#pragma once
// A script of finger, key and check commands carried out over frames: it feeds the input
// queue exactly as a player's touches do and looks at the screen through the UI probe, so
// it never reaches into the code it drives. The program that runs the frames calls Step()
// after each one; commands only the game knows ("play", "pref") go to a hook.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace lb {

struct ScriptCommand {
  int line = 0;
  std::string name;
  std::vector<std::string> args;  // words, a quoted "..." counting as one
  std::string rest;               // everything after the command name, trimmed, quotes removed
};

struct ScriptParse {
  std::vector<ScriptCommand> commands;
  int errorLine = 0;  // 0: no error
  std::string error;
};

// Checks every line before anything runs: unknown commands and wrong arguments fail here.
// `extraCommands` are the names the hook carries out.
ScriptParse ParseScript(const std::string& text, const std::vector<std::string>& extraCommands = {});

class ScriptRunner {
public:
  // A command the hook carries out: start() answers false with `why` to fail; then the
  // runner asks done() after every frame until it answers true (or fails through `why`).
  struct Custom {
    std::function<bool(std::string& why)> done;
  };
  struct Hooks {
    std::function<bool(const ScriptCommand&, Custom& run, std::string& why)> start;
    // One output line (dumps); stdout by default.
    std::function<void(const std::string&)> print;
    // The active scene's name.
    std::function<std::string()> scene;
  };

  ScriptRunner(std::string file, std::vector<ScriptCommand> commands, Hooks hooks);
  ~ScriptRunner();

  // Carries the script on after a frame; false once it has ended (finished or failed).
  bool Step();
  bool finished() const { return finished_; }
  bool failed() const { return !error_.empty(); }
  // "script FILE line N: why" for a failure, else empty.
  const std::string& error() const { return error_; }
  // Ends the run as failed from outside (the game stopped before the script did).
  void Fail(const std::string& why);

  // How long a reveal may drag before it gives up, in drags each way.
  int revealDragLimit = 400;

private:
  struct Action;
  bool Start(const ScriptCommand& c);
  std::string file_;
  std::vector<ScriptCommand> commands_;
  Hooks hooks_;
  size_t next_ = 0;
  std::unique_ptr<Action> action_;
  int dumps_ = 0;
  bool finished_ = false;
  std::string error_;
};

}  // namespace lb
