/*
 * Builds the skin screen and moves skins between its cards and the ball. OpenSkin creates one card
 * per table row, and Start later fills the cards from the same rows. A touch enlarges a card,
 * makes it selectItem and redraws all cards, which also previews its skin on the ball; the use
 * control goes through SetSkin instead. Two states run side by side: newEleIdx is the enlarged
 * card, selectItem the previewed one, and right after opening there is an enlarged card but no
 * previewed one. Closing or disabling the screen puts the player's SkinName back on the ball.
 */
#include "game/look/skin.h"

#include "engine/core/game_object.h"
#include "engine/ui/selectable.h"
#include "game/flow/flow_ui.h"
#include "engine/core/scene_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_flow.h"
#include "game/gameplay/sliders.h"
#include "game/sdk/rl_ads_manager.h"
#include "game/tables/all_tables.h"
#include "game/core/asset_names.h"

namespace {
const lb::Color kCard = lb::Color::Hex(0x3b2a7a), kPick = lb::Color::Hex(0xff4fa3), kTitle = lb::Color::Hex(0xfff3b0);
constexpr const char* kDefaultBall = asset_names::kBallSurface;
constexpr float kCardW = 310, kCardH = 560;

// Follows its card's size, inset by `inset` on every side (negative: outside it).
void Stretch(lb::RectTransform* rt, float inset) {
  // With the anchors on the parent's corners, sizeDelta is added to the parent's size: an inset of
  // -10 on a 310 by 560 card gives 330 by 580.
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetAnchoredPosition({0, 0});
  rt->SetSizeDelta({-2 * inset, -2 * inset});
}

// A preview goes through this hook and not through SetSkin, so SkinName still tells which skin to
// restore. With no hook set, nothing happens.
void ApplyToBall(EnumSkinType s) {
  if (PlayerCenter::ApplyBallSkin) PlayerCenter::ApplyBallSkin(s);
}
}  // namespace

PlayerCenter* SkinPlayer() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->playerCenter.get() : nullptr;
}

// Card i shows the row with id i, so the order of SkinUIItems must follow the ids. afterInit is
// set once the cards have their skins; until then OnEnable and OpenSkin leave them alone.
void Skin::Start() {
  Instance = this;
  const auto& table = Tessel::TableTool::TableHelper::AllTables();
  for (size_t i = 0; i < SkinUIItems.size(); ++i)
    if (SkinUIItems[i] && table.SkinType.Has("id", static_cast<int>(i)))
      SkinUIItems[i]->Init(table.FindTableSkinTypeById(static_cast<int>(i)));
  afterInit = true;
  initialSkin();
}

SkinUIItem* Skin::Card(int idx) const {
  // Null for an index out of range, so callers can pass any index and test the result.
  return idx >= 0 && static_cast<size_t>(idx) < SkinUIItems.size() ? SkinUIItems[static_cast<size_t>(idx)].Get() : nullptr;
}

namespace {
void Emphasise(SkinUIItem* card, lb::Vector2 size, bool on) {
  if (!card) return;
  if (auto* rt = card->gameObject()->rectTransform()) rt->SetSizeDelta(size);
  lb::Transform* t = card->transform();
  // The ring has to be the card's first child: it is found by position, not by name.
  if (t->childCount() > 0)
    if (auto* img = t->GetChild(0)->gameObject()->GetComponent<lb::Image>()) img->SetEnabled(on);
}
}  // namespace

void Skin::Locate() {
  // Shrinking comes first: when both indices name the same card, the second call makes it large
  // again.
  Emphasise(Card(originalEleIdx), {0.85f * size_x, 0.85f * size_y}, false);
  Emphasise(Card(newEleIdx), {size_x, size_y}, true);
}

void Skin::SetContent(int idx) {
  originalEleIdx = newEleIdx;
  newEleIdx = idx;
  Locate();
}

void Skin::initialSkin() {
  if (SkinUIItems.empty()) return;
  PlayerCenter* pc = SkinPlayer();
  // Stays 0 when there is no player or no card has its skin, so the first card becomes the large
  // one.
  int inUse = 0;
  for (size_t i = 0; i < SkinUIItems.size(); ++i)
    if (SkinUIItems[i] && pc && SkinUIItems[i]->skinName == pc->SkinName) inUse = static_cast<int>(i);
  // The full size is read from the card that is large now, before the indices move. Read from a
  // small card, 310 would become 263.5, and the cards would shrink further at each opening.
  SkinUIItem* before = Card(newEleIdx);
  if (!before) before = Card(0);
  if (before)
    if (auto* rt = before->gameObject()->rectTransform()) {
      size_x = rt->sizeDelta().x;
      size_y = rt->sizeDelta().y;
    }
  originalEleIdx = newEleIdx;
  newEleIdx = inUse;
  if (SkinUIItem* c = Card(inUse)) c->CheckStatus();
  Locate();
}

void Skin::ReturnGame() {
  if (LevelFlow* flow = LevelFlow::Instance) {
    for (TextSlot* t : {flow->titleText.Get(), flow->singerText.Get()})
      if (t) t->gameObject()->SetActive(true);
  }
  if (PlayerCenter* pc = SkinPlayer()) pc->SetSkin(pc->SkinName);
  RLAdsManager::Instance()->ShowBanner();
}

void Skin::OnEnable() {
  if (afterInit) CheckAll();
}

void Skin::OnDisable() {
  // A preview never outlives the screen.
  if (PlayerCenter* pc = SkinPlayer()) pc->SetSkin(pc->SkinName);
  // Without this, the CheckAll in the next OnEnable would still find a picked card and put its
  // preview back on the ball.
  selectItem = nullptr;
}

void Skin::CheckAll() {
  for (auto& c : SkinUIItems)
    if (c) c->CheckStatus();
}

void Skin::Set(bool fromad) {
  if (SkinUIItem* c = Card(newEleIdx)) c->SelectNewSkin();
  if (!fromad && lb::SceneManager::GetActiveScene().name == "MainGame" && Sliders::sliders) Sliders::sliders->OnPlaying(-1);
}

void SkinUIItem::Init(const Tessel::Excel2Json::Export::TableSkinType& row) {
  // Only the row's address is kept, so the table must outlive the card.
  skinType = &row;
  skinName = row.__Enum();
  const std::string tex = PlayerCenter::SkinTexture(skinName);
  if (SkinImage) SkinImage->SetSprite(tex.empty() ? kDefaultBall : tex);
  CheckStatus();
}

// Redraws the card from the player's SkinName and the screen's selectItem. It is more than
// drawing: the picked card also puts its skin on the ball, so CheckAll renews the preview.
void SkinUIItem::CheckStatus() {
  PlayerCenter* pc = SkinPlayer();
  const bool inUse = pc && pc->SkinName == skinName;
  if (InUse) InUse->SetActive(inUse);
  if (Lock) Lock->SetActive(false);
  if (Use) Use->SetActive(!inUse);
  Skin* screen = Skin::Instance;
  const bool picked = screen && screen->selectItem.Get() == this;
  if (selected) selected->SetActive(picked);
  if (picked) ApplyToBall(skinName);
}

void SkinUIItem::OnTouch() {
  Skin* screen = Skin::Instance;
  if (!screen) return;
  // The touched card is the one shown large, and the one Set would put on.
  for (size_t i = 0; i < screen->SkinUIItems.size(); ++i)
    if (screen->SkinUIItems[i].Get() == this && static_cast<int>(i) != screen->newEleIdx) screen->SetContent(static_cast<int>(i));
  // A second touch on the previewed card changes nothing. The large card can still be touched
  // after opening, as selectItem is null then.
  if (screen->selectItem.Get() == this) return;
  screen->selectItem = this;
  screen->CheckAll();
}

void SkinUIItem::SelectNewSkin() {
  // SetSkin runs before CheckAll because each card compares its own skin with the player's
  // SkinName.
  if (PlayerCenter* pc = SkinPlayer()) pc->SetSkin(skinName);
  if (Skin* screen = Skin::Instance) {
    screen->selectItem = this;
    screen->CheckAll();
  }
  RLAdsManager::Instance()->DoEventMultiple("UE", {"button", "使用皮肤", "view_show", "皮肤"});
}

Skin* OpenSkin() {
  if (Skin* s = Skin::Instance) {
    // Activating runs OnEnable, which refreshes the cards; initialSkin then enlarges the card in
    // use again. If Start has not run yet, it does this itself.
    s->gameObject()->SetActive(true);
    if (s->afterInit) s->initialSkin();
    return s;
  }
  using namespace flow_ui;
  lb::RectTransform* canvas = Canvas("SkinCanvas", 20);
  lb::GameObject* root = Box("Skin", canvas, {0, 0}, {1080, 1920})->gameObject();
  Panel("Backdrop", root->transform(), {0, 0}, {1080, 1920}, lb::Color::White(), kBackdropArt, 0);
  auto* screen = root->AddComponent<Skin>();
  // Set here as well as in Start, so that a second OpenSkin before Start finds this screen and
  // builds no other.
  Skin::Instance = screen;
  // Left of centre: the home screen moves its coin and star totals to the right of this row.
  Label("Title", root->transform(), {-290, 760}, "Skins", 84, kTitle);
  const auto& table = Tessel::TableTool::TableHelper::AllTables();
  const int cards = static_cast<int>(table.SkinType.Data.size());
  for (int i = 0; i < cards; ++i) {
    // Rows are fetched by id, not by position, so the ids must run from 0 to cards - 1.
    const auto& row = table.FindTableSkinTypeById(i);
    // Centres the row of cards with a step of 340: three cards stand at -340, 0 and 340, four at
    // -510, -170, 170 and 510.
    const float x = (static_cast<float>(i) - (cards - 1) / 2.f) * 340.f;
    // The first card starts large, the others at 0.85 of it.
    const lb::Vector2 size = i == 0 ? lb::Vector2{kCardW, kCardH} : lb::Vector2{0.85f * kCardW, 0.85f * kCardH};
    lb::GameObject* card = Panel(row.EnumName.c_str(), root->transform(), {x, 100}, size, kCard, kPanelArt, 40);
    auto* item = card->AddComponent<SkinUIItem>();
    lb::Ref<SkinUIItem> ref(item);
    card->AddComponent<lb::Button>()->onClick.AddListener([ref] { if (ref) ref->OnTouch(); });
    // First child: the ring that marks the large card.
    lb::GameObject* ring = Panel("Emphasis", card->transform(), {0, 0}, {0, 0}, lb::Color::White(), kPanelArt, 40);
    Stretch(ring->rectTransform(), -10);
    ring->GetComponent<lb::Image>()->color = {1, 0.55f, 0.85f, 1};
    ring->GetComponent<lb::Image>()->raycastTarget = false;
    ring->GetComponent<lb::Image>()->SetEnabled(i == 0);
    lb::GameObject* pick = Panel("selected", card->transform(), {0, 0}, {0, 0}, lb::Color::Hex(0xff4fa3, 0.3f));
    Stretch(pick->rectTransform(), 10);
    pick->GetComponent<lb::Image>()->raycastTarget = false;
    item->selected = pick;
    lb::GameObject* pic = Box("SkinImage", card->transform(), {0, 110}, {220, 220})->gameObject();
    auto* img = pic->AddComponent<lb::Image>();
    img->preserveAspect = true;
    img->raycastTarget = false;
    item->SkinImage = pic->AddComponent<SpriteSlot>();
    ShowSlot(item->SkinImage.Get(), kDefaultBall);
    Label("Name", card->transform(), {0, -60}, row.EnumName, 46, lb::Color::White(), {290, 70});
    // Shares its place with the use control below; CheckStatus shows one of the two.
    item->InUse = Label("InUse", card->transform(), {0, -190}, "In Use", 44, lb::Color::Hex(0x4fd18b), {290, 90})->gameObject();
    item->Use = Button("Use", card->transform(), {0, -190}, {240, 100}, kPick, "Use", [ref] { if (ref) ref->SelectNewSkin(); },
                       kButtonArt);
    screen->SkinUIItems.emplace_back(item);
  }
  return screen;
}

void CloseSkin() {
  // The activeSelf test makes closing a hidden screen do nothing, so the banner is not asked for
  // again.
  if (Skin* s = Skin::Instance; s && s->gameObject()->activeSelf()) {
    s->ReturnGame();
    s->gameObject()->SetActive(false);
  }
}
