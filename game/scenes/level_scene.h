#pragma once
// The level's scene content: track, lanes, ball, camera, background, templates and the
// in-level display, wired to the level director. The "MainGame" scene builds this. Names kept
// from the design (a tile is a slider, a cube or a `ClickOn`): see game/NAMES.md.

class Sliders;
class Ball;
class DragControl;
class PointCount;
class StarLine;
class ChangeColor;
namespace lb {
class Camera;
}

struct LevelSceneOptions {
  // Textures from the packaged content (off for fast headless runs).
  bool withArt = true;
};

struct LevelScene {
  Sliders* sliders = nullptr;
  Ball* ball = nullptr;
  DragControl* drag = nullptr;
  PointCount* pointCount = nullptr;
  StarLine* starLine = nullptr;
  ChangeColor* changeColor = nullptr;
  lb::Camera* camera = nullptr;
};

// Builds the level into the active scene. Components wake as they are added, so the
// director's references are all set before its Start.
LevelScene BuildLevelScene(const LevelSceneOptions& options = {});

// The star marks along the bar, as fractions of a full bar (the star thresholds).
inline constexpr float kStarThresholds[3] = {0.3f, 0.6f, 0.9f};
