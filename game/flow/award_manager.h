#pragma once
// The results screen's award song: every third results screen unlocks it.
#include <string>

#include "engine/core/component.h"
#include "engine/core/static_reset.h"

class AwardManager : public lb::Component {
public:
  static inline lb::InstancePtr<AwardManager> Instance;
  std::string nextsong;
  bool showAward = true;

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  // The award song follows the song now selected.
  void SetAward();
};
