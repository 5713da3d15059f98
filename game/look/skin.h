#pragma once
// The skin screen: one card per skin of the table; touching a card previews the skin on the
// ball, its use control puts it on.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/static_reset.h"
#include "engine/ui/image.h"
#include "game/gameplay/view_slots.h"
#include "game/player/player_center.h"
#include "game/tables/rows.h"

class SkinUIItem;

class Skin : public lb::Component {
public:
  static inline lb::InstancePtr<Skin> Instance;
  std::vector<lb::Ref<SkinUIItem>> SkinUIItems;
  lb::Ref<SkinUIItem> selectItem;
  bool afterInit = false;
  // The enlarged card (the one Set puts on) and the one enlarged before it.
  int originalEleIdx = 0, newEleIdx = 0;
  // The enlarged card's size; the others are drawn at 0.85 of it.
  float size_x = 0, size_y = 0;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void CheckAll();
  void Set(bool fromad);
  // Shrinks the card at originalEleIdx and enlarges the one at newEleIdx.
  void Locate();
  void SetContent(int idx);
  // On opening from the level: the card of the skin in use is the enlarged one.
  void initialSkin();
  // Back to the level: its song information, the skin in use on the ball, the banner.
  void ReturnGame();

private:
  SkinUIItem* Card(int idx) const;
};

class SkinUIItem : public lb::Component {
public:
  EnumSkinType skinName = EnumSkinType::DefaultSkin;
  lb::Ref<SpriteSlot> SkinImage;
  lb::Ref<lb::GameObject> InUse, Use, Lock, selected;
  const Tessel::Excel2Json::Export::TableSkinType* skinType = nullptr;

  void Init(const Tessel::Excel2Json::Export::TableSkinType& row);
  void CheckStatus();
  void SelectNewSkin();
  void OnTouch();
};

// The skin in use: the game's player centre.
PlayerCenter* SkinPlayer();
// Shows the skin screen on its own canvas (built on first use); hides it, back to the level.
Skin* OpenSkin();
void CloseSkin();
