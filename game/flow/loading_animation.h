#pragma once
// The bobbing "Loading" letters of a loading screen: every second each text hops up and
// back and dims and back, one after another.
#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "game/gameplay/view_slots.h"

class LoadingAnimation : public lb::Component {
public:
  std::vector<lb::Ref<lb::Transform>> texts;
  int counter = 0;

  void OnEnable() override;
  void OnDisable() override;

private:
  lb::Routine Animate();
  // Each text's height at rest: hops start while earlier ones are still in the air, and
  // must not climb from where those left it.
  std::map<lb::Transform*, float> rest_;
};
