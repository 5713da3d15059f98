#pragma once
// How the game runs: in a window or headless, played by a person or by a bot.
#include <cstdint>
#include <functional>
#include <string>

struct GameOptions {
  bool headless = false;       // offscreen, null audio device, simulated clock
  bool autoplay = false;       // a bot plays with drag events
  int plays = 1;               // levels the bot plays, one after another, before the run ends
  std::string dataDir;         // stored settings and files (empty: the default data folder)
  std::string contentDir;      // the packaged content (empty: the usual look-up)
  uint64_t seed = 1;
  std::string bot = "perfect";  // perfect, great, idle or random
  bool acceptRevive = true;    // the bot takes the revive offer
  bool json = false;           // one JSON line per finished level on stdout
  std::string recordAudio;     // WAV file of everything heard
  std::string screenshot;      // PNG of the last frame (headless)
  bool pictures = false;       // load the screens' pictures even without a screenshot at the end
  long long frames = -1;       // stop after this many frames (-1: no limit)
  std::string song;            // song id to start with (stored as the selected song)
  bool stopAtHome = false;
  std::string language;        // the language of this run, not stored ("Russian", "русский")     // end once the level scene shows its home screen (start-up timing)
  // Told each finished level's JSON line (tests and tools; the line is printed with json).
  std::function<void(const std::string&)> onLevelFinished;
  // Told the count of frames run after each frame (tests that act at a moment of a run).
  std::function<void(long long frames)> onFrame;
  // Asked each frame of a run without autoplay: a bot name ("perfect", ...) hands the running
  // level to that bot until it ends, and its line goes to onLevelFinished (the results screen
  // then waits for the caller); empty leaves the level to the player.
  std::function<std::string()> botTurn;
};
