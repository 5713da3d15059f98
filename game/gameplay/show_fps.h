#pragma once
// The frame-rate meter: counts frames over real time while switched on, shows the rate.
#include "engine/core/component.h"
#include "engine/core/static_reset.h"
#include "engine/core/object.h"
#include "game/gameplay/view_slots.h"

class ShowFPS : public lb::Component {
public:
  static inline lb::InstancePtr<ShowFPS> Instance;
  float realtimeFPS = 0;
  bool counting = false;
  float interval = 0.5f;  // seconds between updates of the shown rate
  lb::Ref<TextSlot> text;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void SetCounting(bool on);

private:
  int frames_ = 0;
  double since_ = -1;
};
