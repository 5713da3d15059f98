/*
 * Builds the profile page in code, opens and closes it, and ties it to the home screen and the
 * ranking row. InstallProfileScreens registers BuildEntry with the home screen and sets the
 * ranking row's hooks. BuildEntry and Open share one PersonalInfo::Instance: whichever finds none
 * calls Build, then Created. Build wires the slots and callbacks but leaves Created to its caller,
 * so a new caller must make that call too once the slots are set. Open and Close keep BackPages in
 * step with the page's visibility.
 */
#include "game/look/profile_screen.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/billboard/ranking_ui_item.h"
#include "game/core/asset_names.h"
#include "game/flow/flow_ui.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_flow.h"
#include "game/look/profile_pickers.h"
#include "game/player/stored_keys.h"
#include "game/ui/back_pages.h"

namespace {
using flow_ui::Box;
using flow_ui::Label;
using flow_ui::Panel;

const lb::Color kPanel = lb::Color::Hex(0x241a5c), kCard = lb::Color::Hex(0x3b2a7a), kAccent = lb::Color::Hex(0xff4fa3),
                kTitle = lb::Color::Hex(0xfff3b0), kDim = lb::Color::Hex(0xc9c2ff), kGold{1, 0.84f, 0.29f, 1};

// Shows the fallback at once, so the slot has a picture until a real one is put in. The image
// takes no taps, which leaves them to the button or frame it sits on.
SpriteSlot* Picture(const char* name, lb::Transform* parent, lb::Vector2 pos, lb::Vector2 size, const std::string& fallback) {
  lb::GameObject* go = Box(name, parent, pos, size)->gameObject();
  auto* img = go->AddComponent<lb::Image>();
  img->preserveAspect = true;
  img->raycastTarget = false;
  auto* slot = go->AddComponent<SpriteSlot>();
  flow_ui::ShowSlot(slot, fallback);
  return slot;
}

// A standing or count: its caption above, its value below.
lb::Transform* StatCard(const char* name, lb::Transform* parent, lb::Vector2 pos, const char* captionKey) {
  lb::GameObject* card = Panel(name, parent, pos, {440, 230}, kCard, flow_ui::kPanelArt, 40);
  Label("Caption", card->transform(), {0, 62}, captionKey, 38, kDim, {400, 60});
  return card->transform();
}

// The value starts empty and is filled through the returned slot. Alignment works inside the box
// centred on x: a 200 wide box at x -100 spans -200 to 0, so right-aligned text ends at the card's
// centre and grows leftwards.
TextSlot* Value(const char* name, lb::Transform* card, float x, lb::TextAnchor align, lb::Vector2 size = {400, 110}) {
  TextSlot* v = Label(name, card, {x, -28}, "", 76, kGold, size);
  v->GetComponent<lb::Text>()->alignment = align;
  return v;
}

// A count out of a total: the count ends at the card's centre line, "/total" starts there.
void CountOfTotal(lb::Transform* card, const char* count, const char* total, lb::Ref<TextSlot>* countSlot,
                  lb::Ref<TextSlot>* totalSlot) {
  *countSlot = Value(count, card, -100, lb::TextAnchor::MiddleRight, {200, 110});
  *totalSlot = Value(total, card, 100, lb::TextAnchor::MiddleLeft, {200, 110});
  (*totalSlot)->GetComponent<lb::Text>()->color = kDim;
}

// The clip finds its target by the name "Panel", the root's child made in Build, and ends at y
// -40, where Build places that panel. Change the name or the resting height in both places, or the
// panel will not move or will settle off its mark.
std::shared_ptr<lb::AnimationClip> OpeningClip() {
  auto clip = lb::AnimationClip::Create("open", 0.3f);
  clip->Add("Panel", lb::AnimatedProperty::LocalScale, lb::AnimationCurve::Linear(0, 0.92f, 0.3f, 1));
  clip->Add("Panel", lb::AnimatedProperty::AnchoredPositionY, lb::AnimationCurve::Linear(0, -200, 0.3f, -40));
  return clip;
}

bool IsNewPlayer() {
  GameManager* gm = GameManager::Instance();
  return gm && gm->configCenter && gm->configCenter->IsNewPlayer();
}

// The home screen's entry: the player's avatar, a tap opens the profile. A new player's
// home screen keeps to the guide, as it does for the totals.
void BuildEntry(lb::Transform* home, LevelFlow*) {
  lb::GameObject* entry = flow_ui::Button("ProfileEntry", home, {-440, 380}, {150, 150}, lb::Color::Hex(0x3b2f8f), "",
                                          [] { profile_screen::Open(); }, flow_ui::kQuietButtonArt);
  SpriteSlot* face = Picture("Avatar", entry->transform(), {0, 12}, {100, 100}, asset_names::kDefaultCover);
  Label("Caption", entry->transform(), {0, -55}, "Profile", 30, lb::Color::White(), {150, 40});
  entry->SetActive(!IsNewPlayer());
  // The profile page may already exist when the home screen is built. A fresh page gets avatar2
  // before Created runs; an existing one has had that call, so the stored cover, TR008 if none is
  // saved, goes straight into the new picture.
  PersonalInfo* screen = PersonalInfo::Instance;
  const bool built = screen;
  if (!built) screen = profile_screen::Build();
  screen->avatar2 = face;
  if (!built) screen->Created();
  else profile_pickers::ShowCover(Stored::GetEncryptedString("rankingAvatar", "TR008"), face);
}

}  // namespace

namespace profile_screen {

PersonalInfo* Build(lb::Transform* parent) {
  // Over the home menu and totals: the profile is a page of its own, not a tab.
  if (!parent) parent = flow_ui::Canvas("ProfileCanvas", 35);
  lb::GameObject* root = Box("PersonalInfo", parent, {0, 0}, {1080, 1920})->gameObject();
  Panel("Backdrop", root->transform(), {0, 0}, {1080, 1920}, lb::Color::White(), flow_ui::kBackdropArt, 0);
  auto* p = root->AddComponent<PersonalInfo>();
  p->opening = root->AddComponent<lb::Animator>();
  p->opening->AddState("open", OpeningClip());
  lb::Transform* panel = Panel("Panel", root->transform(), {0, -40}, {1000, 1580}, kPanel, flow_ui::kPanelArt, 48)->transform();
  Label("Title", panel, {0, 680}, "Profile", 84, kTitle, {760, 120});
  flow_ui::Button("Close", panel, {440, 730}, {76, 76}, lb::Color::Hex(0xff4d6d), "X", [] { Close(); });

  // The avatar in a lit frame; the frame is its button.
  lb::GameObject* frame = Panel("avatarBtn", panel, {0, 370}, {376, 376}, kAccent);
  p->avatarBtn = frame;
  p->avatar = Picture("Avatar", frame->transform(), {0, 0}, {344, 344}, asset_names::kDefaultCover);
  lb::GameObject* badge = Panel("EditBadge", frame->transform(), {160, -160}, {84, 84}, kPanel, flow_ui::kQuietButtonArt, 30);
  badge->GetComponent<lb::Image>()->raycastTarget = false;
  Label("Mark", badge->transform(), {0, 2}, "✎", 48, lb::Color::White(), {80, 80});

  // The flag and the name, each with its caption.
  Label("CountryCaption", panel, {-330, 150}, "Country", 36, kDim, {220, 50});
  lb::GameObject* flagBtn = Panel("countryBtn", panel, {-330, 70}, {190, 130}, kCard, flow_ui::kQuietButtonArt, 30);
  p->countryBtn = flagBtn;
  p->country = Picture("Flag", flagBtn->transform(), {0, 0}, {132, 88},
                       std::string(RankingUIItem::kFlagSprite) + RankingUIItem::kFallbackFlag);
  Label("NameCaption", panel, {110, 150}, "Name", 36, kDim, {560, 50});
  Panel("NameBox", panel, {110, 70}, {600, 130}, kCard, flow_ui::kQuietButtonArt, 30)->GetComponent<lb::Image>()->raycastTarget = false;
  TextSlot* name = Label("username", panel, {110, 70}, "", 56, lb::Color::White(), {560, 110});
  p->username = name;
  lb::GameObject* nameGo = name->gameObject();
  // The image is almost clear, alpha 0.01: it gives the field a surface to tap without hiding the
  // box behind.
  nameGo->AddComponent<lb::Image>()->color = lb::Color{1, 1, 1, 0.01f};
  auto* field = nameGo->AddComponent<lb::InputField>();
  field->textComponent = nameGo->GetComponent<lb::Text>();
  field->characterLimit = 16;
  lb::Ref<PersonalInfo> self(p);
  field->onEndEdit.AddListener([self](const std::string& text) {
    if (self) self->EditName(text);
  });
  // The field shows the label's name whenever the player is not typing.
  lb::Ref<lb::InputField> fieldRef(field);
  lb::Ref<TextSlot> nameRef(name);
  // Keeps the handler already on the slot and calls it after the new step; plain assignment would
  // drop it. Writing without notify keeps this refresh from counting as an edit by the player.
  auto shown = name->changed;
  name->changed = [shown, fieldRef, nameRef] {
    if (fieldRef && nameRef && !fieldRef->isFocused()) fieldRef->SetTextWithoutNotify(nameRef->text());
    if (shown) shown();
  };

  // The standing and the progress counts.
  p->rankingText = Value("rankingText", StatCard("Standing", panel, {-235, -170}, "All-time Top"), 0, lb::TextAnchor::MiddleCenter);
  // Cards sit at x -235 and 235 and are 440 wide, so 30 units part them; rows at y -170 and -430
  // with height 230 leave the same gap.
  p->finishedSongs = Value("finishedSongs", StatCard("Played", panel, {235, -170}, "Songs Played"), 0, lb::TextAnchor::MiddleCenter);
  CountOfTotal(StatCard("Unlocked", panel, {-235, -430}, "Unlocked"), "unlockedSongs", "totalUnlockedSongs", &p->unlockedSongs,
               &p->totalUnlockedSongs);
  lb::Transform* starCard = StatCard("Stars", panel, {235, -430}, "Stars");
  flow_ui::Icon("StarIcon", starCard, {-170, -28}, {64, 64}, asset_names::kLitStar);
  CountOfTotal(starCard, "stars", "totalStars", &p->stars, &p->totalStars);
  flow_ui::Button("ReturnBtn", panel, {0, -670}, {420, 130}, kAccent, "Continue", [] { Close(); }, flow_ui::kButtonArt);
  return p;
}

PersonalInfo* Open() {
  PersonalInfo* p = PersonalInfo::Instance;
  if (!p) {
    p = Build();
    p->Created();
  }
  // A freshly built page hides itself, so it has to be shown here on the first call as well.
  p->gameObject()->SetActive(true);
  BackPages::Open(p->gameObject(), [] { Close(); });
  return p;
}

void Close() {
  PersonalInfo* p = PersonalInfo::Instance;
  // The X, Continue and the back handler all end here; a page already hidden returns early, so
  // BackPages is not told twice.
  if (!p || !p->gameObject()->activeSelf()) return;
  BackPages::Closed(p->gameObject());
  p->gameObject()->SetActive(false);
}

}  // namespace profile_screen

void InstallProfileScreens() {
  using Fn = void (*)(lb::Transform*, LevelFlow*);
  auto& screens = LevelFlow::HomeScreens;
  // A std::function cannot be compared with a function, so the stored pointer is fetched by its
  // exact type. Fn must match BuildEntry's signature, or target returns null and a second install
  // would add a second entry.
  if (std::none_of(screens.begin(), screens.end(), [](const auto& f) { return f.template target<Fn>() && *f.template target<Fn>() == &BuildEntry; }))
    screens.push_back(&BuildEntry);
  RankingUIItem::OpenCountryPicker = [](RankingUIItem*) { profile_pickers::OpenCountryPicker(); };
  RankingUIItem::OpenAvatarPicker = [](RankingUIItem*) { profile_pickers::OpenAvatarPicker(); };
  // An avatar chosen on the own row shows on the profile and its home entry too.
  RankingUIItem::AvatarChanged = [] {
    if (PersonalInfo* p = PersonalInfo::Instance) {
      // Works on a copy of the current info and changes the avatar alone; with nothing stored the
      // present one is kept.
      RankingInfo info = p->Info;
      info.head = Stored::GetEncryptedString("rankingAvatar", info.head);
      p->Init(info);
    }
  };
}
