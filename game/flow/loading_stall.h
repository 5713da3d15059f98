#pragma once
// What the loading screens do while a song's audio or beat map will not come: try again
// after 0.5 s, doubling to 30 s, show the no-network panel with its retry, and, in a run
// with nobody to press it (headless), give up after a bounded time with one line that says
// what could not be had, so the run ends instead of waiting forever.
#include <string>
#include <vector>

#include "engine/core/game_object.h"

class FlowServices;

class RetryBackoff {
public:
  static constexpr float kFirst = 0.5f, kMax = 30.f;
  // The wait before the next attempt; each call doubles the one after it.
  float Next();
  void Reset() { next_ = kFirst; }

private:
  float next_ = kFirst;
};

class LoadingStall {
public:
  // Seconds of failing loads (or of a start-up that cannot go on) after which the run gives
  // up; 0 never gives up (a player can press retry). Headless runs set 60.
  static float giveUpSeconds;
  // Records why the run gives up (the first reason counts); the game loop ends the run.
  static void GiveUp(const std::string& line);
  static bool GivenUp();
  static const std::string& Reason();
  static void Reset();
};

// One loading screen's song load: when its failures began, and the panel that shows them.
class SongLoadWatch {
public:
  // A load of the song failed: the panel shows it and the streak's clock starts.
  void Failed(lb::GameObject* popup, const std::string& songTitle);
  // Both assets are in: the panel goes.
  void Loaded(lb::GameObject* popup);
  bool failing() const { return since_ >= 0; }
  // Gives up (see LoadingStall) once the song has failed for giveUpSeconds, or at once for
  // content that cannot be read, naming the song and what was tried.
  void Check(const std::string& musicId, const FlowServices* catalogue, lb::GameObject* popup);

private:
  double since_ = -1;
};

// Shows or hides a no-network panel, with the line under its title: a text key of the
// language table, and the values of its places.
void ShowNoNetworkPanel(lb::GameObject* popup, bool show, const std::string& detailKey = {}, std::vector<std::string> args = {});
