#include "game/billboard/screens/ranking_screen.h"

#include "engine/render/animation.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/billboard/ranking_ui_item.h"
#include "game/flow/flow_ui.h"
#include "game/flow/game_manager.h"
#include "game/ui/ui_list.h"
#include "game/core/asset_names.h"

namespace ranking_screen {

namespace {

constexpr lb::Vector2 kRowSize{980, 150};
// The panel stands clear of the home menu along the bottom (its top edge is at -760), so the
// own row is whole above it; the menu stays in reach to switch pages.
constexpr float kPanelY = 60, kPanelHeight = 1600;
constexpr uint32_t kHintColor = 0xff4d6d;

// The image on the slot's object takes the slot's colour.
void Tint(lb::GameObject* go, Tinted* slot) {
  lb::Ref<lb::Image> img(go->GetComponent<lb::Image>());
  lb::Ref<Tinted> ref(slot);
  slot->changed = [img, ref] {
    if (img && ref) img->color = ref->color();
  };
}

SpriteSlot* Picture(const char* name, lb::Transform* parent, lb::Vector2 pos, lb::Vector2 size, const std::string& fallback = {}) {
  lb::GameObject* go = flow_ui::Box(name, parent, pos, size)->gameObject();
  auto* img = go->AddComponent<lb::Image>();
  img->preserveAspect = true;
  img->raycastTarget = false;
  img->color = lb::Color{1, 1, 1, 0};  // nothing drawn until a picture arrives
  auto* slot = go->AddComponent<SpriteSlot>();
  flow_ui::ShowSlot(slot, fallback);
  return slot;
}

// One row; the own row adds its buttons, hints and the name field.
lb::GameObject* MakeRow(lb::Transform* parent, bool own) {
  lb::GameObject* go = flow_ui::Panel(own ? "PersonalInfoUnit" : "RankingUnit", parent, {0, 0}, kRowSize, lb::Color::Hex(0x5c4ddc));
  auto* row = go->AddComponent<RankingUIItem>();
  row->bgImg = go->AddComponent<Tinted>();
  Tint(go, row->bgImg.Get());
  // The gradient shows as a lighter band along the score side of the row.
  lb::GameObject* grad = flow_ui::Panel("Gradient", go->transform(), {300, 0}, {380, kRowSize.y}, lb::Color::Hex(0x7d50d9));
  grad->GetComponent<lb::Image>()->raycastTarget = false;
  row->gradint = grad->AddComponent<Tinted>();
  lb::Ref<lb::Image> gradImg(grad->GetComponent<lb::Image>());
  lb::Ref<Tinted> gradRef(row->gradint.Get());
  row->gradint->changed = [gradImg, gradRef] {
    if (gradImg && gradRef) gradImg->color = gradRef->color() * lb::Color{1.15f, 1.15f, 1.15f, 0.7f};
  };
  // First place sparkles at two corners of its row.
  lb::GameObject* glow = flow_ui::Box("Top1Effect", go->transform(), {0, 0}, kRowSize)->gameObject();
  flow_ui::Icon("Sparkle", glow->transform(), {-455, 52}, {44, 44}, asset_names::kResultsLitStar);
  flow_ui::Icon("Sparkle", glow->transform(), {468, -50}, {36, 36}, asset_names::kResultsLitStar);
  glow->SetActive(false);
  row->top1Effect = glow;
  row->rankingText = flow_ui::Label("Rank", go->transform(), {-412, 0}, "", 52, lb::Color::White(), {140, 100});
  row->bgTex = Picture("Medal", go->transform(), {-420, 0}, {84, 105});
  // A country without a flag of its own shows the globe. On the own row flag and picture are
  // the editing buttons and carry their names.
  row->country = Picture(own ? "countryBtn" : "Flag", go->transform(), {-295, 0}, {78, 52},
                         std::string(RankingUIItem::kFlagSprite) + RankingUIItem::kFallbackFlag);
  row->avatar = Picture(own ? "avatarBtn" : "Avatar", go->transform(), {-185, 0}, {104, 104});
  row->username = flow_ui::Label("Name", go->transform(), {55, 0}, "", 46, lb::Color::White(), {320, 90});
  row->username->gameObject()->GetComponent<lb::Text>()->alignment = lb::TextAnchor::MiddleLeft;
  row->score = flow_ui::Label("Score", go->transform(), {375, 0}, "", 50, lb::Color::Hex(0xfff3b0), {200, 90});
  if (own) {
    lb::Ref<RankingUIItem> self(row);
    auto button = [&](lb::GameObject* target, void (RankingUIItem::*fn)()) {
      target->GetComponent<lb::Image>()->raycastTarget = true;
      target->AddComponent<lb::Button>()->onClick.AddListener([self, fn] {
        if (self) (self.Get()->*fn)();
      });
    };
    button(row->country->gameObject(), &RankingUIItem::OnCountryButton);
    button(row->avatar->gameObject(), &RankingUIItem::OnAvatarButton);
    row->countryBtn = row->country->gameObject();
    row->avatarBtn = row->avatar->gameObject();
    // The name is its own field: a tap starts typing, the end of the edit stores it.
    lb::GameObject* nameGo = row->username->gameObject();
    nameGo->AddComponent<lb::Image>()->color = lb::Color{1, 1, 1, 0.08f};
    auto* field = nameGo->AddComponent<lb::InputField>();
    field->textComponent = nameGo->GetComponent<lb::Text>();
    field->characterLimit = 16;
    field->onEndEdit.AddListener([self](const std::string& text) {
      if (self) self->EditName(text);
    });
    lb::Ref<lb::InputField> fieldRef(field);
    lb::Ref<TextSlot> name(row->username.Get());
    auto shown = row->username->changed;
    row->username->changed = [shown, fieldRef, name] {
      if (fieldRef && name && !fieldRef->isFocused()) fieldRef->SetTextWithoutNotify(name->text());
      if (shown) shown();
    };
    // Each first-edit hint is a dot off the top right corner of what it points at, so the
    // flag, the picture and the name stay whole.
    auto hint = [&](const char* n, lb::Vector2 pos) {
      TextSlot* dot = flow_ui::Label(n, go->transform(), pos, "\u25CF", 34, lb::Color::Hex(kHintColor), {30, 30});
      dot->GetComponent<lb::Text>()->raycastTarget = false;
      return dot->gameObject();
    };
    row->forCountry = hint("CountryHint", {-250, 40});
    row->forAvatar = hint("AvatarHint", {-118, 50});
    row->forUserName = hint("NameHint", {232, 30});
  }
  return go;
}

// The tab of the list on show stands out; the other two fade back, as the menu's tabs do.
class ListTabMarks : public lb::Component {
public:
  struct Tab {
    std::string type;
    lb::Ref<lb::Image> image;
    lb::Ref<lb::Text> label;
  };
  lb::Ref<RankingList> list;
  std::vector<Tab> tabs;
  void LateUpdate() override {
    if (!list) return;
    for (Tab& t : tabs) {
      const bool shown = t.type == list->listType;
      if (t.image) t.image->color.a = shown ? 1.f : 0.4f;
      if (t.label) t.label->color.a = shown ? 1.f : 0.5f;
    }
  }
};

std::shared_ptr<lb::AnimationClip> OpenClip() {
  auto clip = lb::AnimationClip::Create("open", 0.3f);
  clip->Add("Panel", lb::AnimatedProperty::LocalScale, lb::AnimationCurve::Linear(0, 0.9f, 0.3f, 1));
  clip->Add("Panel", lb::AnimatedProperty::AnchoredPositionY, lb::AnimationCurve::Linear(0, kPanelY - 120, 0.3f, kPanelY));
  return clip;
}

}  // namespace

RankingList* Build(lb::Transform* parent) {
  // Above the home totals (which it hides) and below the menu.
  if (!parent) parent = flow_ui::Canvas("RankingCanvas", 27);
  lb::GameObject* root = lb::GameObject::CreateUI("RankingList", parent);
  auto* rootRt = root->rectTransform();
  rootRt->SetAnchors({0, 0}, {1, 1});
  rootRt->SetSizeDelta({0, 0});
  root->AddComponent<lb::Image>()->color = lb::Color::Hex(0x0b0620, 0.75f);  // shades the home screen, takes its touches

  lb::GameObject* panel = flow_ui::Panel("Panel", root->transform(), {0, kPanelY}, {1040, kPanelHeight}, lb::Color::Hex(0x241a5c),
                                         flow_ui::kPanelArt, 48);
  lb::Transform* p = panel->transform();
  auto* list = root->AddComponent<RankingList>();
  list->Animator_ = root->AddComponent<lb::Animator>();
  list->Animator_->AddState("open", OpenClip());

  list->title = flow_ui::Label("Title", p, {0, 710}, "", 72, lb::Color::White(), {760, 110});
  lb::Ref<RankingList> self(list);
  flow_ui::Button("Close", p, {490, 775}, {76, 76}, lb::Color::Hex(0xff4d6d), "X", [self] {
    if (self) self->InactiveRankingList();
  });
  struct Tab { const char* name; const char* type; const char* label; float x; };
  auto* marks = panel->AddComponent<ListTabMarks>();
  marks->list = list;
  for (const Tab& t : {Tab{"TabAll", "All", "All", -330}, Tab{"TabWeek", "Week", "Weekly", 0}, Tab{"TabMonth", "Month", "Monthly", 330}}) {
    const std::string type = t.type;
    lb::GameObject* tab = flow_ui::Button(t.name, p, {t.x, 590}, {310, 100}, lb::Color::Hex(0x3b2f8f), t.label, [self, type] {
      if (self) self->ClickPanel(type);
    }, flow_ui::kQuietButtonArt);
    marks->tabs.push_back({type, lb::Ref<lb::Image>(tab->GetComponent<lb::Image>()),
                           lb::Ref<lb::Text>(tab->GetComponentInChildren<lb::Text>(true))});
  }

  // The rows scroll inside a viewport between the tabs and the own row.
  lb::RectTransform* view = flow_ui::Box("Viewport", p, {0, -40}, {1000, 1110});
  view->gameObject()->AddComponent<lb::Image>()->color = lb::Color{1, 1, 1, 0.02f};
  view->gameObject()->AddComponent<lb::RectMask2D>();
  auto* scroll = view->gameObject()->AddComponent<lb::ScrollRect>();
  scroll->horizontal = false;
  lb::GameObject* content = lb::GameObject::CreateUI("Content", view);
  content->rectTransform()->SetAnchors({0, 1}, {0, 1});
  content->rectTransform()->SetPivot({0, 1});
  scroll->content = content->rectTransform();
  scroll->viewport = view;
  auto* ui = content->AddComponent<UIList>();
  ui->ViewPort = view;
  ui->CellSize = kRowSize;
  ui->Spacing = {0, 14};
  ui->Padding.Left = 10;
  ui->Padding.Top = 8;
  list->uiList = ui;
  list->usersUnitPrefab = [](lb::Transform* parentOfRow) { return MakeRow(parentOfRow, false); };

  lb::GameObject* own = MakeRow(p, true);
  static_cast<lb::RectTransform*>(own->transform())->SetAnchoredPosition({0, -695});
  list->selfUnit = own->GetComponent<RankingUIItem>();

  lb::GameObject* waiting = flow_ui::Label("Loading", p, {0, 100}, "Loading", 56, lb::Color::Hex(0xc9c2ff))->gameObject();
  waiting->SetActive(false);
  list->loadingobj = waiting;
  lb::GameObject* sparkle = flow_ui::Box("Particle", p, {0, 710}, {900, 140})->gameObject();
  for (float x : {-420.f, 420.f}) flow_ui::Icon("Star", sparkle->transform(), {x, 0}, {56, 56}, asset_names::kResultsLitStar);
  sparkle->SetActive(false);
  list->Particle = sparkle;

  RankingUIItem::LoadAvatar = [](const std::string& id, lb::Ref<SpriteSlot> into) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->musicCenter) return;
    gm->musicCenter->LoadCover(id, [into](const std::string& songId) {
      if (into) into->SetSprite("cover:" + songId);
    });
  };
  root->SetActive(false);
  return list;
}

RankingList* Open() {
  RankingList* list = RankingList::instance;
  if (!list) list = Build();
  list->ActiveRankingList();
  return list;
}

}  // namespace ranking_screen
