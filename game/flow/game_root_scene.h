#pragma once
// The object of the first scene: sets up the lasting managers, starts the root game object
// and survives every scene load.
#include "engine/core/component.h"
#include "engine/core/static_reset.h"

class GameRootScene : public lb::Component {
public:
  static inline lb::InstancePtr<GameRootScene> Instance;
  void Awake() override;
  void OnDestroy() override;
};
