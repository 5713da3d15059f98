/*
 * Measures the frame rate over real time and refreshes the text once per interval: 30 frames in
 * 0.5 s show as FPS 60.
 */
#include "game/gameplay/show_fps.h"

#include <cmath>
#include <string>

#include "engine/core/time.h"


void ShowFPS::Awake() { Instance = this; }

void ShowFPS::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void ShowFPS::SetCounting(bool on) {
  counting = on;
  frames_ = 0;
  since_ = -1;
}

void ShowFPS::Update() {
  if (!counting) return;
  // Real time, so a paused level (time scale 0) still shows how fast frames come.
  const double now = lb::Time::realtimeSinceStartupAsDouble();
  // The first frame after SetCounting only marks the start, so the time before it is not measured.
  if (since_ < 0) {
    since_ = now;
    return;
  }
  ++frames_;
  if (now - since_ < interval) return;
  realtimeFPS = static_cast<float>(frames_ / (now - since_));
  frames_ = 0;
  since_ = now;
  if (text) text->SetText("FPS " + std::to_string(static_cast<int>(std::lround(realtimeFPS))));
}
