#pragma once
// The drag-sensitivity slider of the settings: a knob on a track spanning 0 to 60. While it
// is shown the ball can be dragged to feel the value without play starting.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/rect_transform.h"
#include "engine/core/static_reset.h"
#include "engine/ui/selectable.h"
#include "game/gameplay/view_slots.h"

class SensitiveManager : public lb::Component {
public:
  static inline lb::InstancePtr<SensitiveManager> Instance;
  static constexpr float kSpan = 60.f;

  // The knob's event source: its first entry is the drag, its second the end of the drag.
  lb::Ref<lb::EventTrigger> Trigger;
  lb::Ref<lb::RectTransform> bg, rt;
  lb::Ref<TextSlot> valueText;  // the value as the knob sets it
  float width = 0;              // half the track's width
  float posx = 0;               // the knob's x on the track, -width .. width
  float sensitive = 30;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Moves the knob by a horizontal step in canvas units.
  void Drag(float dx);
  // Snaps near the middle and stores the value (at least 1).
  void EndDrag();
  // Screen pixels to the knob's canvas units.
  float CanvasUnitsPerPixel() const;

private:
  void SetUp();
  void Place(float x);
};

// Builds the slider's page under the parent (hidden), with its title, track, knob and value.
SensitiveManager* BuildSensitivePage(lb::Transform* parent, std::function<void()> done);
