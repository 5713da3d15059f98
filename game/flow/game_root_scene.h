#pragma once
// The object of the first scene: sets up the lasting managers, starts the root game object
// and survives every scene load.
#include "engine/core/component.h"

class GameRootScene : public lb::Component {
public:
  static GameRootScene* Instance;
  void Awake() override;
  void OnDestroy() override;
};
