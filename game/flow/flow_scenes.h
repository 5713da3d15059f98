#pragma once
// The scenes of the start-up, loading and results flows, registered with the scene manager.
#include <functional>

class FlowScenes {
public:
  // Registers "Root", "LoadingHall", "LoadingGame", "Settlement", and "MainGame" through
  // MainGameBuilder (an empty scene while no level content is given).
  static void Register();
  static std::function<void()> MainGameBuilder;
};
