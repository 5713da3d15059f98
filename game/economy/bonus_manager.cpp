/*
 * Runs a seven-day login bonus strip, from the stored progress to the claim. InitBonusManager
 * reads the current day and its claimed state from the loginDays string and binds the cards to the
 * list. A card works out its own day from its position and reports itself to the manager when it
 * is centred, which decides the button or text on show. Claim passes to the selected card, which
 * pays out, stores the new state and tells the manager. Scrolling clears the selection on a change
 * of direction, and LateUpdate settles the strip and restores it.
 */
#include "game/economy/bonus_manager.h"

#include <cmath>

#include "engine/tween/shortcuts.h"
#include "engine/ui/scroll_rect.h"
#include "game/gameplay/sliders.h"
#include "game/player/stored_keys.h"
#include "game/sdk/rl_ads_manager.h"
#include "game/ui/ui_list.h"
#include "game/core/asset_names.h"

void DailyBonusEffect::Start() {
  // A single character means the day is unclaimed, since ClickBtn adds an f: "3" starts the pulse,
  // "3f" does not.
  if (Stored::GetString("loginDays", "1").size() == 1) Play(true);
}

void DailyBonusEffect::Play(bool play) {
  // The old sequence is killed and the pose reset first, so a replay does not start from a
  // half-finished scale or height.
  pulse.Kill();
  if (rect) {
    rect->SetLocalScale({1, 1, 1});
    rect->SetAnchoredPosition({rect->anchoredPosition().x, 12});
  }
  if (!play || !rect) return;
  lb::RectTransform* r = rect.Get();
  pulse = lb::Tweens::NewSequence();
  pulse.Append(lb::DOScale(r, lb::Vector3{1.2f, 0.9f, 0}, 0.2f));
  pulse.Append(lb::DOScale(r, lb::Vector3{1, 1.1f, 0}, 0.2f));
  // Inserted at 0.3 seconds, the rise begins while the second scale step (0.2 to 0.4) is still
  // running.
  pulse.Insert(0.3f, lb::DOAnchorPosY(r, 45, 0.15f));
  pulse.Append(lb::DOAnchorPosY(r, 12, 0.15f));
  pulse.Append(lb::DOScale(r, lb::Vector3{1.05f, 1, 0}, 0.2f));
  pulse.Append(lb::DOScale(r, 1.f, 0.6f));
  pulse.SetLoops(-1, lb::LoopType::Restart);
}

int32_t BonusItem::Coins(int32_t d) {
  if (d == 3 || d == 7) return 0;
  // Grows by 40 a day from 80: day 2 gives (0.5 + 1) * 80 = 120 and day 6 gives 280. Days 3 and 7
  // carry no coins.
  return static_cast<int32_t>((static_cast<float>(d - 1) * 0.5f + 1) * 80);
}

void BonusItem::Init(int position) {
  BonusManager* m = BonusManager::Instance;
  const int day = m ? m->day : 1;
  order = position;
  nowDay = day + (position % 7) - 1;
  // Position 1 holds the current day and position 0 the day before. With day 1, position 0 gives 0
  // and wraps to 7; with day 6, position 4 gives 9 and wraps to 2.
  if (nowDay <= 0) nowDay += 7;
  if (nowDay >= 8) nowDay -= 7;
  if (DayCountText) DayCountText->SetText(std::to_string(nowDay));
  count = Coins(nowDay);
  if (AwardImage) {
    const bool plain = nowDay == 3 || nowDay == 7;
    AwardImage->SetSprite(plain ? asset_names::kBonusCoin1 : asset_names::kBonusCoinPrefix + std::to_string(nowDay));
    static const float kScale[8] = {1, 0.9f, 0.9f, 1, 0.9f, 0.68f, 0.58f, 1};
    if (!plain) AwardImage->transform()->SetLocalScale({kScale[nowDay], kScale[nowDay], 1});
  }
  if (AwardCountText && count > 0) AwardCountText->SetText("x" + std::to_string(count));
  if (AwardCountText && count == 0) AwardCountText->SetText("");
  const bool claimed = m && m->ifReceived();
  receivedItem = (nowDay == day && claimed) || nowDay < day;
  uiListIndex = -1000;
  selected = false;
  Select(false);
}

void BonusItem::Select(bool controlEnable) {
  BonusManager* m = BonusManager::Instance;
  UIList* list = m ? m->uiList.Get() : nullptr;
  uiListIndex = list ? std::round(list->Index() * 100.f) / 100.f : 0.f;
  // The card within half a step of the list index is the centred one: at index 1.3 that is order 1
  // (0.3 away), not order 2 (0.7 away).
  const bool on = !controlEnable && std::fabs(static_cast<float>(order) - uiListIndex) < 0.5f;
  selected = on;
  if (selectedBg) selectedBg->SetActive(on);
  if (normalBg) normalBg->SetActive(!on);
  if (item) item->SetLocalScale(on ? lb::Vector3{1.1f, 1.1f, 0} : lb::Vector3{1, 1, 1});
  if (DayCountText) DayCountText->SetFontSize(on ? 300 : 260);
  if (receivedMask1) receivedMask1->SetActive(!on && receivedItem);
  if (receivedMask2) receivedMask2->SetActive(on && receivedItem);
  if (on && m) m->SetSelectedItem(this);
  // Only the card that holds the selection may clear it; otherwise a card leaving the centre could
  // wipe out the one that has just taken over.
  if (!on && m && m->SelectedItem() == this) m->SetSelectedItem(nullptr);
}

void BonusItem::ClickBtn() {
  Stored::SetString("loginDays", std::to_string(nowDay) + "f");
  if (nowDay != 3 && nowDay != 7 && Sliders::sliders) Sliders::sliders->ShowCoins(count);
  if (BonusManager* m = BonusManager::Instance) m->SetIfReceived(true);
  receivedItem = true;
  // Runs after receivedItem is set, so that a centred card shows its mask and the manager swaps
  // the claim button for the received text.
  Select(false);
}

void BonusItem::Update() {
  BonusManager* m = BonusManager::Instance;
  if (!m || !m->uiList || !gameObject()->activeInHierarchy()) return;
  // Both sides are rounded to hundredths, so a smaller drift of the list does not restyle the
  // card.
  if (std::round(m->uiList->Index() * 100.f) / 100.f != uiListIndex) Select(false);
}

void BonusManager::SetIfReceived(bool v) {
  if (v == _received) return;
  _received = v;
  if (effect) effect->Play(!v);
}

void BonusManager::SetSelectedItem(BonusItem* card) {
  selectedItem = card;
  const bool any = card != nullptr;
  const bool claimed = any && card->receivedItem;
  // With a card selected exactly one of the three states applies: received, claimable today, or
  // another day. With none, all three are hidden.
  if (ReceivedText) ReceivedText->SetActive(claimed);
  if (ReceiveBtn) ReceiveBtn->SetActive(any && !claimed && card->nowDay == day);
  if (HavenReachText) HavenReachText->SetActive(any && !claimed && card->nowDay != day);
}

void BonusManager::SetDirection(const std::string& d) {
  if (d == direction) return;
  SetSelectedItem(nullptr);
  direction = d;
}

void BonusManager::ScrollCallBack(lb::Vector2) {
  const float x = s_content ? s_content->anchoredPosition().x : 0;
  // The content moves left as the view goes right: from -354 to -400 counts as "Right".
  SetDirection(x < posx ? "Right" : "Left");
  posx = x;
}

void BonusManager::InitBonusManager() {
  const std::string login = Stored::GetString("loginDays", "1");
  _received = login.size() > 1;
  // Only the first character is the day, so "3f" gives 3; a value outside 1 to 7 falls back to 1.
  day = login.empty() ? 1 : login[0] - '0';
  if (day >= 8 || day < 1) day = 1;
  if (!uiList) return;
  lb::Ref<BonusManager> self(this);
  uiList->BindItemsRenderHandle<BonusItem>(
      [self](int index, UIComponent* com) {
        auto* card = dynamic_cast<BonusItem*>(com);
        if (!card || !self) return;
        card->Init(index);
        // The handler can run again for a card that is already recorded, so a known card is not
        // added twice.
        for (const auto& c : self->s_card)
          if (c.Get() == card) return;
        self->s_card.emplace_back(card);
      },
      BonusItemPrefab, 7);
}

void BonusManager::Claim() {
  if (claimConnected && selectedItem) selectedItem->ClickBtn();
}

void BonusManager::Start() {
  Instance = this;
  cardWidth = uiList ? uiList->CellSize.x : 354;
  InitBonusManager();
  // The current day's card (list position 1) opens centred.
  if (s_content) s_content->SetAnchoredPosition({CentredX(1), s_content->anchoredPosition().y});
  posx = s_content ? s_content->anchoredPosition().x : 0;
  started_ = true;
  init = true;
}

void BonusManager::OnEnable() {
  Instance = this;
  if (RLAdsManager* ads = RLAdsManager::Instance()) ads->DotEvent("UE", "view_show", "签到");
  posx = s_content ? s_content->anchoredPosition().x : 0;
  // False until Start has run, so the first enabling leaves the setup to Start and later ones
  // recentre the strip and read the stored day again.
  if (init) {
    if (s_content) s_content->SetAnchoredPosition({CentredX(1), s_content->anchoredPosition().y});
    posx = s_content ? s_content->anchoredPosition().x : 0;
    direction = "center";
    InitBonusManager();
  }
  claimConnected = true;
}

void BonusManager::OnDisable() { claimConnected = false; }

void BonusManager::LateUpdate() {
  // A released strip comes to rest with a card in the centre.
  auto* scroll = uiList && uiList->ViewPort ? uiList->ViewPort->gameObject()->GetComponent<lb::ScrollRect>() : nullptr;
  if (!scroll || scroll->isDragging() || !s_content) return;
  if (std::fabs(scroll->velocity.x) > 200) return;
  scroll->StopMovement();
  const float x = s_content->anchoredPosition().x;
  // Finds the nearest card from the content offset: x = -600 gives 1.69 - 0.5 = 1.19, which rounds
  // to card 1.
  const float p = std::round(-x / 354.f - 0.5f);
  const float target = CentredX(static_cast<int>(p));
  // Covers a quarter of the remaining distance per frame: 40 away moves 10, then 7.5. Under 1 it
  // lands exactly on the target, which the equality test below relies on.
  const float next = std::fabs(target - x) < 1 ? target : x + (target - x) * 0.25f;
  if (next != x) s_content->SetAnchoredPosition({next, s_content->anchoredPosition().y});
  if (next != target || selectedItem) return;
  // At rest, the centred card is the selection again (a change of direction cleared it).
  for (const auto& c : s_card)
    if (c && c->selected && c->gameObject()->activeInHierarchy()) {
      SetSelectedItem(c.Get());
      break;
    }
}

void BonusManager::OnDestroy() {
  // Leaves the pointer alone if another manager has since taken it over.
  if (Instance == this) Instance = nullptr;
}
