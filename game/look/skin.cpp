#include "game/look/skin.h"

#include "engine/core/game_object.h"
#include "engine/ui/selectable.h"
#include "game/flow/flow_ui.h"
#include "game/flow/game_manager.h"
#include "game/sdk/rl_ads_manager.h"
#include "game/tables/all_tables.h"
#include "game/core/asset_names.h"

namespace {
const lb::Color kCard = lb::Color::Hex(0x3b2a7a), kPick = lb::Color::Hex(0xff4fa3), kTitle = lb::Color::Hex(0xfff3b0);
constexpr const char* kDefaultBall = asset_names::kBallSurface;

void ApplyToBall(EnumSkinType s) {
  if (PlayerCenter::ApplyBallSkin) PlayerCenter::ApplyBallSkin(s);
}
}  // namespace

PlayerCenter* SkinPlayer() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->playerCenter.get() : nullptr;
}

void Skin::Start() {
  Instance = this;
  const auto& table = Tessel::TableTool::TableHelper::AllTables();
  for (size_t i = 0; i < SkinUIItems.size(); ++i)
    if (SkinUIItems[i] && table.SkinType.Has("id", static_cast<int>(i)))
      SkinUIItems[i]->Init(table.FindTableSkinTypeById(static_cast<int>(i)));
  afterInit = true;
}

void Skin::OnEnable() {
  if (afterInit) CheckAll();
}

void Skin::OnDisable() {
  // A preview never outlives the screen.
  if (PlayerCenter* pc = SkinPlayer()) pc->SetSkin(pc->SkinName);
  selectItem = nullptr;
}

void Skin::CheckAll() {
  for (auto& c : SkinUIItems)
    if (c) c->CheckStatus();
}

void Skin::Set(bool) {
  if (newEleIdx >= 0 && static_cast<size_t>(newEleIdx) < SkinUIItems.size() && SkinUIItems[size_t(newEleIdx)])
    SkinUIItems[size_t(newEleIdx)]->SelectNewSkin();
}

void SkinUIItem::Init(const Tessel::Excel2Json::Export::TableSkinType& row) {
  skinType = &row;
  skinName = row.__Enum();
  const std::string tex = PlayerCenter::SkinTexture(skinName);
  if (SkinImage) SkinImage->SetSprite(tex.empty() ? kDefaultBall : tex);
  CheckStatus();
}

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
  if (!screen || screen->selectItem.Get() == this) return;
  screen->selectItem = this;
  screen->CheckAll();
}

void SkinUIItem::SelectNewSkin() {
  if (PlayerCenter* pc = SkinPlayer()) pc->SetSkin(skinName);
  if (Skin* screen = Skin::Instance) {
    screen->selectItem = this;
    screen->CheckAll();
  }
  RLAdsManager::Instance()->DoEventMultiple("UE", {"button", "使用皮肤", "view_show", "皮肤"});
}

Skin* OpenSkin() {
  if (Skin* s = Skin::Instance) {
    s->gameObject()->SetActive(true);
    return s;
  }
  using namespace flow_ui;
  lb::RectTransform* canvas = Canvas("SkinCanvas", 20);
  lb::GameObject* root = Box("Skin", canvas, {0, 0}, {1080, 1920})->gameObject();
  Panel("Backdrop", root->transform(), {0, 0}, {1080, 1920}, lb::Color::White(), kBackdropArt, 0);
  auto* screen = root->AddComponent<Skin>();
  Skin::Instance = screen;
  Label("Title", root->transform(), {0, 760}, "Skins", 84, kTitle);
  const auto& table = Tessel::TableTool::TableHelper::AllTables();
  const int cards = static_cast<int>(table.SkinType.Data.size());
  for (int i = 0; i < cards; ++i) {
    const auto& row = table.FindTableSkinTypeById(i);
    const float x = (static_cast<float>(i) - (cards - 1) / 2.f) * 340.f;
    lb::GameObject* card = Panel(row.EnumName.c_str(), root->transform(), {x, 100}, {310, 560}, kCard, kPanelArt, 40);
    auto* item = card->AddComponent<SkinUIItem>();
    lb::Ref<SkinUIItem> ref(item);
    card->AddComponent<lb::Button>()->onClick.AddListener([ref] { if (ref) ref->OnTouch(); });
    lb::GameObject* pick = Panel("selected", card->transform(), {0, 0}, {290, 540}, lb::Color::Hex(0xff4fa3, 0.3f));
    pick->GetComponent<lb::Image>()->raycastTarget = false;
    item->selected = pick;
    lb::GameObject* pic = Box("SkinImage", card->transform(), {0, 110}, {260, 260})->gameObject();
    auto* img = pic->AddComponent<lb::Image>();
    img->preserveAspect = true;
    img->raycastTarget = false;
    item->SkinImage = pic->AddComponent<SpriteSlot>();
    ShowSlot(item->SkinImage.Get(), kDefaultBall);
    Label("Name", card->transform(), {0, -60}, row.EnumName, 46, lb::Color::White(), {290, 70});
    item->InUse = Label("InUse", card->transform(), {0, -190}, "In Use", 44, lb::Color::Hex(0x4fd18b), {290, 90})->gameObject();
    item->Use = Button("Use", card->transform(), {0, -190}, {240, 100}, kPick, "Use", [ref] { if (ref) ref->SelectNewSkin(); },
                       kButtonArt);
    screen->SkinUIItems.emplace_back(item);
  }
  return screen;
}

void CloseSkin() {
  if (Skin* s = Skin::Instance) s->gameObject()->SetActive(false);
}
