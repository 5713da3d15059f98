#pragma once
// The daily bonus screen: seven looping reward cards on a recycling list, the centred card
// with its claim button, and the pulse that marks an unclaimed bonus on the home screen.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/rect_transform.h"
#include "engine/tween/tween.h"
#include "game/gameplay/view_slots.h"
#include "game/ui/ui_component.h"

class UIList;

class DailyBonusEffect : public lb::Component {
public:
  lb::Ref<lb::RectTransform> rect;
  lb::Sequence pulse;

  void Start() override;
  void Play(bool play);
  bool Playing() const { return pulse.IsActive(); }
};

class BonusItem : public UIComponent {
public:
  lb::Ref<lb::GameObject> normalBg, selectedBg, receivedMask1, receivedMask2;
  lb::Ref<lb::Transform> item;
  lb::Ref<SpriteSlot> AwardImage;
  lb::Ref<TextSlot> AwardCountText, DayCountText;
  int32_t nowDay = 1;
  int32_t count = 0;
  bool visible = true;
  bool receivedItem = false;
  float uiListIndex = -1000;
  int32_t order = 0;
  bool selected = false;

  // Coins the day pays: none on days 3 and 7.
  static int32_t Coins(int32_t day);
  void Init(int position);
  void Select(bool controlEnable);
  void ClickBtn();
  void Update() override;
};

class BonusManager : public lb::Component {
public:
  static inline BonusManager* Instance = nullptr;

  lb::Ref<UIList> uiList;
  RowTemplate BonusItemPrefab;
  lb::Ref<lb::RectTransform> s_content;
  std::vector<lb::Ref<BonusItem>> s_card;
  lb::Ref<DailyBonusEffect> effect;
  float cardWidth = 0;
  int32_t day = 1;
  lb::Ref<lb::GameObject> ReceivedText, HavenReachText, ReceiveBtn;
  std::string direction = "center";
  lb::Ref<BonusItem> selectedItem;
  bool init = false;
  bool _received = false;
  float posx = 0;
  // The claim button reaches SelectedItem only while the screen is shown.
  bool claimConnected = false;

  bool ifReceived() const { return _received; }
  void SetIfReceived(bool v);
  BonusItem* SelectedItem() const { return selectedItem.Get(); }
  void SetSelectedItem(BonusItem* item);
  const std::string& Direction() const { return direction; }
  void SetDirection(const std::string& d);
  void ScrollCallBack(lb::Vector2 value);
  void InitBonusManager();
  // The claim button.
  void Claim();
  // The content's position that centres the card of list position p.
  static float CentredX(int p) { return -354.f * (static_cast<float>(p) + 0.5f); }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnDestroy() override;

private:
  bool started_ = false;
};
