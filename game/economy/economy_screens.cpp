/*
 * Builds the bonus page, the missions page and the rating prompt in code and ties them to the home
 * and results screens. InstallEconomyScreens registers BuildEntries with LevelFlow and gives
 * Settlement its two prompt hooks. BuildEntries places the two entry buttons, whose clicks lead to
 * OpenBonus and OpenChallenges. Those build their page on the first opening, keep it in a
 * file-level reference and show it again later. Button and scroll callbacks that need an object
 * capture a Ref and test it before use, since they may run long after the builder has returned.
 */
#include "game/economy/economy_screens.h"

#include <algorithm>

#include "engine/ui/image.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "engine/ui/scroll_rect.h"
#include "game/economy/bonus_manager.h"
#include "game/economy/challenge_page.h"
#include "game/economy/economy_text.h"
#include "game/economy/rating_popup.h"
#include "game/flow/flow_ui.h"
#include "game/flow/level_flow.h"
#include "game/flow/settlement.h"
#include "game/gameplay/point_count.h"
#include "game/gameplay/sliders.h"
#include "game/gameplay/tiles.h"
#include "game/ui/back_pages.h"
#include "game/ui/ui_list.h"
#include "game/core/asset_names.h"

namespace {

using economy::Text;
const lb::Color kPanel = lb::Color::Hex(0x241a5c), kCard = lb::Color::Hex(0x3b2f8f), kGold{1, 0.84f, 0.29f, 1},
                kAccent{1, 0.31f, 0.64f, 1}, kDim = lb::Color::Hex(0xc9c2ff);

lb::Ref<BonusManager> bonusScreen;
lb::Ref<ChallengePage> challengeScreen;
// The gift's pulse on the home entry, kept here so that BuildBonus can hand it to the bonus page.
lb::Ref<DailyBonusEffect> entryEffect;

// A full-screen page over the home screen: a shade that takes the touches, a panel, a
// title and a close button.
lb::Transform* Page(const char* name, const std::string& title, lb::Vector2 panelSize, lb::GameObject** rootOut) {
  lb::RectTransform* canvas = flow_ui::Canvas(name, 30);
  lb::GameObject* root = canvas->gameObject();
  lb::GameObject* shade = lb::GameObject::CreateUI("Shade", canvas);
  // Anchors in opposite corners with a zero size delta stretch the shade over the whole canvas.
  shade->rectTransform()->SetAnchors({0, 0}, {1, 1});
  shade->rectTransform()->SetSizeDelta({0, 0});
  shade->AddComponent<lb::Image>()->color = lb::Color::Hex(0x0b0620, 0.8f);
  lb::GameObject* panel = flow_ui::Panel("Panel", canvas, {0, 0}, panelSize, kPanel, flow_ui::kPanelArt, 48);
  lb::Transform* p = panel->transform();
  flow_ui::Label("Title", p, {0, panelSize.y / 2 - 90}, title, 72, lb::Color::White(), {panelSize.x - 220, 110});
  lb::Ref<lb::GameObject> ref(root);
  flow_ui::Button("CloseBtn", p, {panelSize.x / 2 - 70, panelSize.y / 2 - 70}, {76, 76}, lb::Color::Hex(0xff4d6d), "X", [ref] {
    if (!ref) return;
    // The X hides the page itself, so it reports the closing to BackPages, as the counterpart of
    // the Open in ShowPage.
    BackPages::Closed(ref.Get());
    ref->SetActive(false);
  });
  *rootOut = root;
  // Callers hang their contents on the returned panel but put the page component on the root,
  // which is the object shown and hidden.
  return p;
}

void ShowPage(lb::GameObject* root) {
  root->SetActive(true);
  lb::Ref<lb::GameObject> ref(root);
  // The action given here is what hides the page when it is closed by going back rather than by
  // the X.
  BackPages::Open(root, [ref] {
    if (ref) ref->SetActive(false);
  });
}

// Makes one card for the bonus list, which gets this function as its row template. The 354 width
// must agree with the list's CellSize and with the step in BonusManager::CentredX; the 320 wide
// body leaves 17 free on either side, so neighbouring cards stand 34 apart.
lb::GameObject* MakeCard(lb::Transform* parent) {
  lb::GameObject* go = lb::GameObject::CreateUI("BonusItem", parent);
  go->rectTransform()->SetSizeDelta({354, 520});
  auto* card = go->AddComponent<BonusItem>();
  lb::Transform* body = flow_ui::Box("item", go->transform(), {0, 0}, {320, 470});
  card->item = body;
  card->normalBg = flow_ui::Panel("normalBg", body, {0, 0}, {320, 470}, kCard, flow_ui::kQuietButtonArt, 40);
  card->selectedBg = flow_ui::Panel("selectedBg", body, {0, 0}, {320, 470}, kAccent, flow_ui::kButtonArt, 40);
  flow_ui::Label("DayLabel", body, {0, 175}, "Day", 48, kDim, {280, 70});
  card->DayCountText = flow_ui::Label("DayCountText", body, {0, 110}, "", 72, lb::Color::White(), {200, 90});
  lb::GameObject* award = flow_ui::Box("AwardImage", body, {0, -30}, {170, 170})->gameObject();
  card->AwardImage = award->AddComponent<SpriteSlot>();
  flow_ui::ShowSlot(card->AwardImage.Get(), asset_names::kCoin);
  card->AwardCountText = flow_ui::Label("AwardCountText", body, {0, -170}, "", 60, kGold, {280, 80});
  // Made after the labels and the award so that the claimed shade lies over them. Both masks start
  // hidden.
  auto mask = [&](const char* name) {
    lb::GameObject* m = flow_ui::Panel(name, body, {0, 0}, {320, 470}, lb::Color::Hex(0x0b0620, 0.6f), flow_ui::kQuietButtonArt, 40);
    flow_ui::Label("Claimed", m->transform(), {0, -30}, "Claimed", 56, kGold, {280, 90});
    m->SetActive(false);
    return m;
  };
  card->receivedMask1 = mask("receivedMask1");
  card->receivedMask2 = mask("receivedMask2");
  return go;
}

BonusManager* BuildBonus() {
  lb::GameObject* root = nullptr;
  lb::Transform* p = Page("BonusPage", "Daily Bonus", {1060, 1100}, &root);
  auto* m = root->AddComponent<BonusManager>();
  // 1062 is three cards of 354, so a centred card has one whole neighbour on each side.
  lb::RectTransform* view = flow_ui::Box("Viewport", p, {0, 60}, {1062, 560});
  view->gameObject()->AddComponent<lb::Image>()->color = lb::Color{1, 1, 1, 0.02f};
  view->gameObject()->AddComponent<lb::RectMask2D>();
  auto* scroll = view->gameObject()->AddComponent<lb::ScrollRect>();
  scroll->vertical = false;
  lb::GameObject* content = lb::GameObject::CreateUI("Content", view);
  content->rectTransform()->SetAnchors({0.5f, 1}, {0.5f, 1});
  // With the left edge as pivot and the anchor at the viewport's middle, position 0 puts the start
  // of the first card at the centre. CentredX relies on this: card 0 needs -177, half a card to
  // the left, and card 2 needs -885.
  content->rectTransform()->SetPivot({0, 1});
  scroll->content = content->rectTransform();
  scroll->viewport = view;
  auto* list = content->AddComponent<UIList>();
  list->ViewPort = view;
  list->StartAxis = StartAxis::Horizontal;
  // The cell height of 540 and the top padding of 10 take 550 of the viewport's 560.
  list->CellSize = {354, 540};
  list->Padding.Top = 10;
  list->ifRenderBonus = true;
  m->uiList = list;
  m->s_content = content->rectTransform();
  m->BonusItemPrefab = &MakeCard;
  m->effect = entryEffect;
  lb::Ref<BonusManager> self(m);
  scroll->onValueChanged.AddListener([self](lb::Vector2 v) {
    if (self) self->ScrollCallBack(v);
  });
  // The button and the two texts after it share one spot and would overlap if shown together, so
  // all three start hidden.
  m->ReceiveBtn = flow_ui::Button("ReceiveBtn", p, {0, -370}, {520, 150}, kAccent, "Receive", [self] {
    if (self) self->Claim();
  }, flow_ui::kButtonArt);
  m->ReceivedText = flow_ui::Label("ReceivedText", p, {0, -370}, "Claimed", 64, kGold, {700, 110})->gameObject();
  m->HavenReachText = flow_ui::Label("HavenReachText", p, {0, -370}, "Not Reached", 56, kDim, {900, 110})->gameObject();
  for (auto* o : {m->ReceiveBtn.Get(), m->ReceivedText.Get(), m->HavenReachText.Get()}) o->SetActive(false);
  // Handed back hidden; ShowPage turns it on and registers it with BackPages.
  root->SetActive(false);
  return m;
}

lb::GameObject* MakeMissionCard(lb::Transform* parent, const char* name, lb::Vector2 pos, ChallengeItem** out) {
  lb::GameObject* go = flow_ui::Panel(name, parent, pos, {940, 230}, kCard, flow_ui::kQuietButtonArt, 40);
  auto* item = go->AddComponent<ChallengeItem>();
  lb::Transform* t = go->transform();
  item->description = flow_ui::Label("Description", t, {-150, 50}, "", 50, lb::Color::White(), {600, 80});
  flow_ui::Icon("CoinIcon", t, {-410, -45}, {56, 56}, asset_names::kCoin);
  item->awardText = flow_ui::Label("AwardText", t, {-300, -45}, "", 48, kGold, {160, 70});
  lb::RectTransform* back = flow_ui::Bar("ProgressBack", t, {388, 26}, lb::Color{1, 1, 1, 0.15f}, flow_ui::kBarBackArt);
  back->SetAnchoredPosition({270, -45});
  // Starts empty. ChallengeItem::Check widens it up to 388, the width of the bar behind it, so the
  // two numbers must change together.
  lb::RectTransform* fill = flow_ui::Bar("Progress", t, {0, 26}, kGold, flow_ui::kBarFillArt);
  fill->SetAnchoredPosition({270, -45});
  item->progressBar = fill;
  lb::Ref<ChallengeItem> self(item);
  // The caption is left empty because Check writes it: the count, such as "1/3", until the goal is
  // reached, then the text for "Receive".
  lb::GameObject* btn = flow_ui::Button("ChallengeReceive", t, {320, 0}, {250, 120}, kAccent, "", [self] {
    if (self) self->Press();
  }, flow_ui::kButtonArt);
  item->button = btn;
  // The caption sits on the button's child named "Label". The result of Find is used directly, so
  // that name must stay as it is.
  item->buttonText = btn->transform()->Find("Label")->gameObject()->GetComponent<TextSlot>();
  // Shares the button's place; Check shows one or the other by the mission's finished flag.
  lb::GameObject* done = flow_ui::Label("Done", t, {320, 0}, "✓", 96, kGold, {250, 120})->gameObject();
  done->SetActive(false);
  item->doneMark = done;
  *out = item;
  return go;
}

ChallengePage* BuildChallenges() {
  lb::GameObject* root = nullptr;
  lb::Transform* p = Page("ChallengePage", "Daily Missions", {1040, 1300}, &root);
  auto* page = root->AddComponent<ChallengePage>();
  page->dayCountdown = flow_ui::Label("DayCountdown", p, {0, 460}, "", 48, kDim, {600, 70});
  const char* names[] = {"Mission0", "Mission1", "Mission2"};
  const float ys[] = {300, 50, -330};
  // The loop index is also the index into Infos that ChallengePage::Build binds. Daily missions
  // come first there, so Mission0 and Mission1 sit in the upper part and Mission2 lands at -330,
  // under the weekly title. Reordering the cards would put missions under the wrong heading.
  for (int i = 0; i < 3; ++i) {
    ChallengeItem* item = nullptr;
    MakeMissionCard(p, names[i], {0, ys[i]}, &item);
    page->items.emplace_back(item);
  }
  flow_ui::Label("WeekTitle", p, {0, -120}, "Weekly Mission", 64, lb::Color::White(), {800, 90});
  page->weekCountdown = flow_ui::Label("WeekCountdown", p, {0, -190}, "", 48, kDim, {600, 70});
  root->SetActive(false);
  return page;
}

// Maker of the flying reward coins, handed to Sliders by BuildEntries.
lb::GameObject* MakeRewardCoin(lb::Transform* parent) {
  lb::GameObject* go = lb::GameObject::CreateUI("CoinItem(Clone)", parent);
  go->rectTransform()->SetSizeDelta({80, 80});
  auto* slot = go->AddComponent<SpriteSlot>();
  slot->SetSprite(asset_names::kCoin);
  flow_ui::ShowSlot(slot, asset_names::kCoin);
  go->AddComponent<lilCoin>();
  return go;
}

void BuildEntries(lb::Transform* home, LevelFlow* flow) {
  // Forgets pages built for an earlier home screen, so the next opening builds a new one and the
  // bonus page receives the new entry's effect.
  bonusScreen = nullptr;
  challengeScreen = nullptr;
  lb::GameObject* bonus = flow_ui::Button("BonusEntry", home, {-440, 560}, {150, 150}, kCard, "", [] {
    economy_screens::OpenBonus();
  }, flow_ui::kQuietButtonArt);
  // The gift has a box of its own, and the effect gets this box as its rect, so animating it
  // leaves the button and its caption still.
  lb::RectTransform* gift = flow_ui::Box("Effect", bonus->transform(), {0, 12}, {96, 96});
  flow_ui::Icon("Gift", gift, {0, 0}, {96, 96}, asset_names::kCoin);
  flow_ui::Label("Caption", bonus->transform(), {0, -55}, "Daily Bonus", 30, lb::Color::White(), {150, 40});
  auto* effect = bonus->AddComponent<DailyBonusEffect>();
  effect->rect = gift;
  entryEffect = effect;
  lb::GameObject* missions = flow_ui::Button("ChallengeEntry", home, {440, 560}, {150, 150}, kCard, "", [] {
    economy_screens::OpenChallenges();
  }, flow_ui::kQuietButtonArt);
  flow_ui::Icon("Star", missions->transform(), {0, 12}, {96, 96}, asset_names::kLitStar);
  flow_ui::Label("Caption", missions->transform(), {0, -55}, "Missions", 30, lb::Color::White(), {150, 40});
  // Both entries are in place by now; without a coin counter there is no target for reward coins,
  // so just that wiring is skipped.
  if (!flow || !flow->CoinText) return;
  // The home counter follows the balance as reward coins land.
  if (!flow->CoinText->GetComponent<SetCoinNum>()) flow->CoinText->gameObject()->AddComponent<SetCoinNum>();
  // Reward coins fly over every page, from the screen's centre into the counter.
  if (Sliders::sliders) Sliders::sliders->SetRewardCounter(flow_ui::Canvas("RewardCoins", 50), flow->CoinText->transform(), &MakeRewardCoin);
}

}  // namespace

namespace economy_screens {

BonusManager* OpenBonus() {
  if (!bonusScreen) bonusScreen = BuildBonus();
  bonusScreen->effect = entryEffect;
  ShowPage(bonusScreen->gameObject());
  return bonusScreen.Get();
}

// A reopened page is the same object, so its progress is refreshed by ChallengePage::OnEnable and
// not by building the cards again.
ChallengePage* OpenChallenges() {
  if (!challengeScreen) challengeScreen = BuildChallenges();
  ShowPage(challengeScreen->gameObject());
  return challengeScreen.Get();
}

RatingPopup* BuildRatingPopup(lb::Transform* parent) {
  // Without a parent the prompt gets a canvas of its own, numbered between the pages' 30 and the
  // reward coins' 50.
  if (!parent) parent = flow_ui::Canvas("RatingCanvas", 40);
  lb::GameObject* root = lb::GameObject::CreateUI("RatingPopup", parent);
  root->rectTransform()->SetAnchors({0, 0}, {1, 1});
  root->rectTransform()->SetSizeDelta({0, 0});
  root->AddComponent<lb::Image>()->color = lb::Color::Hex(0x0b0620, 0.8f);
  auto* popup = root->AddComponent<RatingPopup>();
  // The popup switches its own root, so the shade and the panel come and go together.
  popup->Popup = root;
  lb::GameObject* panel = flow_ui::Panel("Panel", root->transform(), {0, 0}, {940, 820}, kPanel, flow_ui::kPanelArt, 48);
  lb::Transform* p = panel->transform();
  flow_ui::Label("Title", p, {0, 290}, "Rate Title", 60, lb::Color::White(), {820, 160});
  lb::Ref<RatingPopup> self(popup);
  for (int i = 0; i < 5; ++i) {
    // Five stars 160 apart around the middle: star 0 stands at -320, star 2 at 0 and star 4 at
    // 320.
    lb::GameObject* star = flow_ui::Box("Star", p, {-320.f + 160.f * static_cast<float>(i), 80}, {130, 130})->gameObject();
    auto* slot = star->AddComponent<SpriteSlot>();
    flow_ui::ShowSlot(slot, popup->OnSprite);
    // The index is copied into the callback and counts from 0, so a touch on the third star passes
    // 2 and lights three.
    star->AddComponent<lb::Button>()->onClick.AddListener([self, i] {
      if (self) self->SetValue(i);
    });
    // Must be added in loop order, because SetValue compares list positions with the index passed
    // above.
    popup->StarBtnList.emplace_back(slot);
  }
  popup->JumpToBtn = flow_ui::Button("JumpToBtn", p, {0, -130}, {560, 150}, kAccent, "Rate Us", [self] {
    if (self) self->JumpToBtnClick();
  }, flow_ui::kButtonArt);
  popup->CloseBtn = flow_ui::Button("CloseBtn", p, {0, -300}, {400, 120}, kCard, "Later", [self] {
    if (self) self->CloseBtnClick();
  }, flow_ui::kQuietButtonArt);
  root->SetActive(false);
  return popup;
}

}  // namespace economy_screens

void InstallEconomyScreens() {
  auto& screens = LevelFlow::HomeScreens;
  using Fn = void (*)(lb::Transform*, LevelFlow*);
  // Makes a repeated install harmless to the list: BuildEntries is added once. The target call
  // yields a pointer only when the stored callable has exactly the type Fn, so Fn must match the
  // signature of BuildEntries; entries holding a lambda give null and are passed over.
  const bool there = std::any_of(screens.begin(), screens.end(), [](const auto& f) {
    const Fn* p = f.template target<Fn>();
    return p && *p == &BuildEntries;
  });
  if (!there) screens.push_back(&BuildEntries);
  // Assigned rather than appended, so installing again just replaces the hook. An existing popup
  // is reused, and its settlement is set before opening because Continue reports back to it.
  Settlement::OpenRatingPopup = [](Settlement* s) {
    RatingPopup* popup = RatingPopup::Instance ? RatingPopup::Instance : economy_screens::BuildRatingPopup(nullptr);
    popup->settlement = s;
    popup->OpenPopUp();
  };
  // Returns true only when an open prompt was closed, so the caller can tell whether anything
  // happened. Closing takes the same way as the "Later" button, so the results screen carries on.
  Settlement::CloseOpenPrompt = [] {
    RatingPopup* popup = RatingPopup::Instance;
    if (!popup || !popup->IsOpen()) return false;
    popup->CloseBtnClick();
    return true;
  };
}
