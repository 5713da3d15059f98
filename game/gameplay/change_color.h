#pragma once
// The background changer: two background variants that swap on every colour-changing
// landing, the lane line colours, and the climax objects.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/static_reset.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/gameplay/view_slots.h"

class ChangeColor : public lb::Component {
public:
  static inline lb::InstancePtr<ChangeColor> Instance;
  // Told the new background variant (1 or 2) on every background change.
  static inline std::function<void(int)> OnVariant;

  std::vector<lb::Ref<SpriteSlot>> Bgs;
  std::vector<lb::Ref<SpriteSlot>> Circles;
  std::vector<lb::Ref<lb::GameObject>> ClimaxObjs;
  lb::Ref<lb::GameObject> Mask;
  std::vector<lb::Ref<SpriteSlot>> lines;
  lb::Ref<SpriteSlot> Effect1, Effect2, ClimaxbgCircle, side1, side2;
  lb::Ref<SpriteSlot> nowactiveBg, nowactiveCircle;
  int32_t index = 1;
  int32_t nowindex = 0;
  std::string skinName;
  lb::Color originColor{1, 1, 1, 0.6f};
  std::vector<lb::Color> colorList{{0.725f, 0.431f, 1, 1}, {0.353f, 0.549f, 1, 1}};
  static inline std::vector<lb::Color> climaxColor{{0.961f, 0.318f, 1, 0.25f}, {0.322f, 0.467f, 1, 0.251f}};
  bool activeStatus = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void ChangeBG();
  void ChangeLine(int32_t idx);
  void ActivateClimax(bool active);
};
