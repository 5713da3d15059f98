/*
 * Builds the country and avatar pickers, fills them and passes the choice on. Opening reuses the
 * live list or builds one, shows its page and fills it again, so the rows match the current
 * language and store. A pressed row calls a Choose function, which updates the ranking row and the
 * profile, or the store itself when there is no profile, and then closes the page. Closing only
 * hides the page, so its list stays for the next opening. ShowCover loads pictures for the avatar
 * rows as well as the profile.
 */
#include "game/look/profile_pickers.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "engine/content/resources.h"
#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/billboard/ranking_list.h"
#include "game/billboard/ranking_ui_item.h"
#include "game/core/asset_names.h"
#include "game/flow/flow_ui.h"
#include "game/flow/game_manager.h"
#include "game/look/language_manager.h"
#include "game/look/personal_info.h"
#include "game/look/set_text_str.h"
#include "game/music/music_center.h"
#include "game/player/stored_keys.h"
#include "game/ui/back_pages.h"
#include "game/ui/music_list.h"
#include "game/ui/ui_list.h"

namespace {
using flow_ui::Box;
using flow_ui::Label;
using flow_ui::Panel;

const lb::Color kRow = lb::Color::Hex(0x3b2a7a), kAccent = lb::Color::Hex(0xff4fa3), kTitle = lb::Color::Hex(0xfff3b0),
                kDim = lb::Color::Hex(0xc9c2ff);
constexpr lb::Vector2 kCountryCell{800, 118}, kAvatarCell{290, 350};

// Both pickers share this canvas; PickerPage makes it again when it is gone.
lb::InstancePtr<lb::RectTransform> pickerCanvas;

// Without a stored choice, the mark falls on the country that initSelf gives.
std::string StoredCountry() { return Stored::GetEncryptedString("rankingCountry", RankingList::initSelf().country); }
std::string StoredAvatar() { return Stored::GetEncryptedString("rankingAvatar", "TR008"); }

// A picker's page: a shade over everything that takes the touches, the panel with its
// title and close button. Answers the panel.
lb::Transform* PickerPage(const char* name, const char* titleKey, void (*close)(), lb::GameObject** root) {
  if (!pickerCanvas || !pickerCanvas->gameObject()) pickerCanvas = flow_ui::Canvas("PickerCanvas", 45);
  lb::GameObject* shade = lb::GameObject::CreateUI(name, pickerCanvas.get());
  // Anchors at opposite corners with no extra size stretch the shade over the whole canvas.
  shade->rectTransform()->SetAnchors({0, 0}, {1, 1});
  shade->rectTransform()->SetSizeDelta({0, 0});
  shade->AddComponent<lb::Image>()->color = lb::Color::Hex(0x0b0620, 0.8f);
  lb::GameObject* panel = Panel("Panel", shade->transform(), {0, -20}, {1020, 1700}, lb::Color::Hex(0x241a5c), flow_ui::kPanelArt, 48);
  Label("Title", panel->transform(), {0, 760}, titleKey, 68, kTitle, {800, 110});
  flow_ui::Button("PickerClose", panel->transform(), {450, 800}, {76, 76}, lb::Color::Hex(0xff4d6d), "X", close);
  *root = shade;
  // The caller gets two objects: root is the shade, which is shown and hidden as a whole, and the
  // returned panel is where the content goes.
  return panel->transform();
}

void ShowPicker(lb::GameObject* root, void (*close)()) {
  root->SetActive(true);
  // The canvas draws later siblings on top, so the page opened last covers the other picker.
  root->transform()->SetAsLastSibling();
  BackPages::Open(root, close);
}

void HidePicker(lb::GameObject* root) {
  // A page that is already hidden is left alone, so BackPages::Closed is not called again for it.
  if (!root || !root->activeSelf()) return;
  BackPages::Closed(root);
  root->SetActive(false);
}

// The lit frame of the row the player wears now (hidden until a row is it).
lb::GameObject* ChosenMark(lb::Transform* row, lb::Vector2 size, float alpha) {
  // CountryUnit::Init finds this object by the name "Chosen", so the two must change together.
  lb::GameObject* mark = Panel("Chosen", row, {0, 0}, size, kAccent, flow_ui::kButtonArt, 40);
  auto* img = mark->GetComponent<lb::Image>();
  img->color = lb::Color::Hex(0xff4fa3, alpha);
  // Lets a press pass through the frame to the row's button.
  img->raycastTarget = false;
  mark->SetActive(false);
  return mark;
}

// One cell holds two faces, the country row and the group title. Scrolling reuses cells for
// either, so both are built here and the unit shows one at a time.
lb::GameObject* MakeCountryUnit(lb::Transform* parent) {
  lb::GameObject* go = Box("CountryUnit", parent, {0, 0}, kCountryCell)->gameObject();
  auto* unit = go->AddComponent<CountryUnit>();
  // The body is 14 lower than its cell, 104 of 118, which leaves the gap between rows.
  lb::GameObject* body = Panel("Body", go->transform(), {0, 0}, {kCountryCell.x, kCountryCell.y - 14}, kRow, flow_ui::kPanelArt, 30);
  // Checked on each press, so a unit that has been destroyed is not called.
  lb::Ref<CountryUnit> ref(unit);
  body->AddComponent<lb::Button>()->onClick.AddListener([ref] {
    if (ref) ref->OnPress();
  });
  ChosenMark(body->transform(), {kCountryCell.x, kCountryCell.y - 14}, 0.6f);
  lb::GameObject* flag = Box("Flag", body->transform(), {-320, 0}, {108, 72})->gameObject();
  auto* img = flag->AddComponent<lb::Image>();
  img->preserveAspect = true;
  img->raycastTarget = false;
  unit->flag = flag->AddComponent<SpriteSlot>();
  // The fallback flag fills the slot until Init sets the country's own.
  flow_ui::ShowSlot(unit->flag.Get(), std::string(RankingUIItem::kFlagSprite) + RankingUIItem::kFallbackFlag);
  unit->countryName = Label("Name", body->transform(), {70, 0}, "", 48, lb::Color::White(), {580, 90});
  unit->countryName->GetComponent<lb::Text>()->alignment = lb::TextAnchor::MiddleLeft;
  unit->body = body;
  // A sibling of the body and not its child, so hiding the body leaves the title visible.
  lb::GameObject* title = Box("Title", go->transform(), {0, 0}, kCountryCell)->gameObject();
  unit->letter = Label("Letter", title->transform(), {-340, -4}, "", 64, kAccent, {110, 100});
  lb::GameObject* rule = Panel("Rule", title->transform(), {60, -4}, {620, 4}, lb::Color::Hex(0xff4fa3, 0.5f));
  rule->GetComponent<lb::Image>()->raycastTarget = false;
  unit->title = title;
  return go;
}

lb::GameObject* MakeAvatarUnit(lb::Transform* parent) {
  // The card is 270 by 330 in a cell of 290 by 350, so neighbours stand 20 apart.
  lb::GameObject* go = Panel("AvatarUnit", parent, {0, 0}, {kAvatarCell.x - 20, kAvatarCell.y - 20}, kRow, flow_ui::kPanelArt, 30);
  auto* unit = go->AddComponent<AvatarUnit>();
  lb::Ref<AvatarUnit> ref(unit);
  go->AddComponent<lb::Button>()->onClick.AddListener([ref] {
    if (ref) ref->OnPress();
  });
  unit->chosenMark = ChosenMark(go->transform(), {kAvatarCell.x - 20, kAvatarCell.y - 20}, 1);
  lb::GameObject* pic = Box("Cover", go->transform(), {0, 26}, {234, 234})->gameObject();
  auto* img = pic->AddComponent<lb::Image>();
  img->preserveAspect = true;
  img->raycastTarget = false;
  unit->cover = pic->AddComponent<SpriteSlot>();
  // A picture to start with, before Init asks for the song's cover.
  flow_ui::ShowSlot(unit->cover.Get(), asset_names::kDefaultCover);
  // Covers look alike at this size: the song's title says whose they are.
  unit->title = Label("Title", go->transform(), {0, -128}, "", 30, lb::Color::White(), {236, 48});
  return go;
}

CountryList* BuildCountryPicker() {
  lb::GameObject* root = nullptr;
  lb::Transform* p = PickerPage("CountryPicker", "Choose Country", &profile_pickers::CloseCountryPicker, &root);
  // The list sits on the root, so list->gameObject() is the page that ShowPicker and HidePicker
  // switch.
  auto* list = root->AddComponent<CountryList>();
  list->uiList = BuildSongScroll("Viewport", p, {-50, -60}, {860, 1460});
  list->uiList->CellSize = kCountryCell;
  list->uiList->Padding.Left = 30;
  // The scroll list calls this function to make its cells.
  list->unitPrefab = &MakeCountryUnit;
  // The letters run down the right edge; each jumps to its group's title.
  for (int k = 0; k < 26; ++k) {
    const std::string l(1, static_cast<char>('A' + k));
    // Steps of 56 downwards: A is at 660 and Z at 660 - 56 * 25 = -740.
    lb::GameObject* b = Box(("Letter" + l).c_str(), p, {440, 660.f - 56.f * static_cast<float>(k)}, {80, 54})->gameObject();
    // Almost clear, yet still an image, so the button has an area that takes touches.
    b->AddComponent<lb::Image>()->color = lb::Color{1, 1, 1, 0.01f};
    b->AddComponent<lb::Button>();
    // The label is stored, not the button; InitCountryList reaches the button through the label's
    // parent.
    list->letters.emplace_back(Label("Label", b->transform(), {0, 0}, l, 40, kDim, {80, 54}));
  }
  return list;
}

AvatarList* BuildAvatarPicker() {
  lb::GameObject* root = nullptr;
  lb::Transform* p = PickerPage("AvatarPicker", "Choose Avatar", &profile_pickers::CloseAvatarPicker, &root);
  auto* list = root->AddComponent<AvatarList>();
  list->uiList = BuildSongScroll("Viewport", p, {0, -60}, {900, 1460});
  list->uiList->CellSize = kAvatarCell;
  // Three columns of 290 and the left padding of 15 take 885 of the 900 width.
  list->uiList->ConstraintCount = 3;
  list->uiList->Padding.Left = 15;
  list->unitPrefab = &MakeAvatarUnit;
  return list;
}

}  // namespace

void CountryUnit::Init(const std::string& code) {
  id = code;
  gameObject()->SetName(code);
  // Both faces are set each time, since the cell may have been a title before.
  if (body) body->SetActive(true);
  if (title) title->SetActive(false);
  if (flag) flag->SetSprite(std::string(RankingUIItem::kFlagSprite) + code);
  // The country code is also the key of its name in the language table.
  if (countryName) SetKeyedText(countryName->gameObject(), code);
  // Compared with the store on every fill, so a reused cell does not keep an old mark.
  if (lb::Transform* chosen = body ? body->transform()->Find("Chosen") : nullptr) chosen->gameObject()->SetActive(code == StoredCountry());
}

void CountryUnit::AlphabetTitle(const std::string& letterId) {
  // The id is a single letter here, which OnPress uses to tell a title from a country.
  id = letterId;
  gameObject()->SetName("Title" + letterId);
  if (body) body->SetActive(false);
  if (title) title->SetActive(true);
  if (letter) letter->SetText(letterId);
}

void CountryUnit::OnPress() {
  // Country codes are longer than one character, so a press on a title chooses nothing.
  if (id.size() > 1) profile_pickers::ChooseCountry(id);
}

void CountryList::Awake() { Instance = this; }
void CountryList::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// The image files in the flag folder define the countries: the file name without its extension is
// the code.
std::vector<std::string> CountryList::FlagCodes() {
  std::vector<std::string> codes;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty list and not an exception.
  for (const auto& e : std::filesystem::directory_iterator(lb::Resources::ResourcesDir() / asset_names::kFlagFolder, ec)) {
    const std::string ext = e.path().extension().string();
    if (std::find(lb::Resources::TextureExtensions().begin(), lb::Resources::TextureExtensions().end(), ext) ==
        lb::Resources::TextureExtensions().end())
      continue;
    const std::string code = e.path().stem().string();
    // The same flag stored under two image extensions is listed once.
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  }
  // Directory order is unspecified, and InitCountryList needs codes with the same first letter
  // side by side.
  std::sort(codes.begin(), codes.end());
  return codes;
}

// Builds one flat list in which a one-letter entry is a title and a longer one a country. Codes
// AR, AT and BE become A, AR, AT, B, BE, so the letter A jumps to 0 and B to 3.
void CountryList::InitCountryList() {
  countryName.clear();
  LanguageManager* lm = LanguageManager::Instance();
  // Every letter starts dim and jumps nowhere; the walk lights the letters that have a group.
  std::vector<int> jump(letters.size(), -1);
  for (auto& l : letters)
    if (l) l->GetComponent<lb::Text>()->color = lb::Color::Hex(0xc9c2ff, 0.5f);
  size_t button = 0;
  char group = 0;
  for (const std::string& code : FlagCodes()) {
    // GetValueToKey answers the key itself when there is no row, so a flag without a name in the
    // table is left out.
    if (lm->GetValueToKey(code) == code) continue;
    if (group == 0 || code[0] != group) {
      group = code[0];
      // Taken before the title is added, so it is the title's own index.
      const int at = static_cast<int>(countryName.size());
      countryName.emplace_back(1, group);
      // The letter position only moves forward, which works because the codes are sorted. Letters
      // passed on the way have no group and stay dim.
      for (; button < letters.size(); ++button) {
        TextSlot* l = letters[button].Get();
        if (!l) continue;
        l->SetText(std::string(1, static_cast<char>('A' + button)));
        if ('A' + static_cast<int>(button) == group) {
          l->GetComponent<lb::Text>()->color = lb::Color::White();
          // Steps past the letter just used, so the next group starts its search after it.
          jump[button++] = at;
          break;
        }
      }
    }
    countryName.push_back(code);
  }
  lb::Ref<CountryList> self(this);
  for (size_t k = 0; k < letters.size(); ++k) {
    auto* b = letters[k] ? letters[k]->transform()->parent()->gameObject()->GetComponent<lb::Button>() : nullptr;
    if (!b) continue;
    // This runs at every opening; without the clearing, a letter would keep its earlier jumps as
    // well.
    b->onClick.RemoveAllListeners();
    if (jump[k] < 0) continue;
    // The index is copied into the listener, because jump is gone once this method returns.
    b->onClick.AddListener([self, at = jump[k]] {
      if (self && self->uiList) {
        self->uiList->JumpToIndex(at);
        self->uiList->RefreshItem();
      }
    });
  }
  if (!uiList) return;
  uiList->BindItemsRenderHandle<CountryUnit>(
      [self](int i, UIComponent* com) {
        // The list can be gone or shorter by the time a cell is drawn, so both are checked.
        if (!self || i < 0 || static_cast<size_t>(i) >= self->countryName.size()) return;
        const std::string& e = self->countryName[static_cast<size_t>(i)];
        auto* unit = static_cast<CountryUnit*>(com);
        // The length separates the two kinds of entry, by the same rule as in OnPress.
        if (e.size() == 1) unit->AlphabetTitle(e);
        else unit->Init(e);
      },
      unitPrefab, static_cast<int>(countryName.size()));
  // A reused list starts at the top again, whatever the last scroll position was.
  uiList->JumpToIndex(0);
  uiList->RefreshItem();
}

void AvatarUnit::Init(const std::string& songId) {
  id = songId;
  gameObject()->SetName(songId.empty() ? "AvatarUnit" : songId);
  profile_pickers::ShowCover(songId, cover.Get());
  GameManager* gm = GameManager::Instance();
  // The song is looked up for its title alone; an unknown id leaves the title blank.
  const FlowSong* song = gm && gm->musicCenter ? gm->musicCenter->Find(songId) : nullptr;
  if (title) title->SetText(song ? song->musicName : "");
  // An empty id is never marked as chosen.
  if (chosenMark) chosenMark->SetActive(!songId.empty() && songId == StoredAvatar());
}

void AvatarUnit::OnPress() {
  if (!id.empty()) profile_pickers::ChooseAvatar(id);
}

void AvatarList::Awake() { Instance = this; }
void AvatarList::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

std::vector<std::string> AvatarList::SearchableSongs() {
  GameManager* gm = GameManager::Instance();
  MusicCenter* center = gm && gm->musicCenter ? gm->musicCenter->Catalogue() : nullptr;
  std::vector<std::string> ids = center ? center->_searchMusicInfoList : std::vector<std::string>{};
  // Besides answering the ids, this updates the player's unlocked count, and PersonalInfo::Init
  // reads it right after its call. Without a catalogue the count becomes 0.
  if (PlayerCenter* pc = PlayerCenter::Instance) pc->unlockedMusicNum = static_cast<int32_t>(ids.size());
  return ids;
}

void AvatarList::InitAvatarList() {
  avatarId = SearchableSongs();
  // The ranking list gets a copy of the same ids, even when there is no scroll list to fill.
  if (RankingList* ranking = RankingList::instance) ranking->avatarId = avatarId;
  if (!uiList) return;
  lb::Ref<AvatarList> self(this);
  uiList->BindItemsRenderHandle<AvatarUnit>(
      [self](int i, UIComponent* com) {
        if (self && i >= 0 && static_cast<size_t>(i) < self->avatarId.size())
          static_cast<AvatarUnit*>(com)->Init(self->avatarId[static_cast<size_t>(i)]);
      },
      unitPrefab, static_cast<int>(avatarId.size()));
  uiList->JumpToIndex(0);
  uiList->RefreshItem();
}

namespace profile_pickers {

CountryList* OpenCountryPicker() {
  CountryList* list = CountryList::Instance;
  // Building adds the component whose Awake sets Instance, so later openings find this list.
  if (!list) list = BuildCountryPicker();
  ShowPicker(list->gameObject(), &CloseCountryPicker);
  // Filled on every opening, so a change of language or of the stored country shows.
  list->InitCountryList();
  return list;
}

AvatarList* OpenAvatarPicker() {
  AvatarList* list = AvatarList::Instance;
  if (!list) list = BuildAvatarPicker();
  ShowPicker(list->gameObject(), &CloseAvatarPicker);
  list->InitAvatarList();
  return list;
}

void CloseCountryPicker() {
  if (CountryList* list = CountryList::Instance) HidePicker(list->gameObject());
}

void CloseAvatarPicker() {
  if (AvatarList* list = AvatarList::Instance) HidePicker(list->gameObject());
}

void ChooseCountry(const std::string& id) {
  RankingList* ranking = RankingList::instance;
  // The ranking row is optional: without a ranking list, or a row in it, this step is skipped.
  if (RankingUIItem* own = ranking ? ranking->selfUnit.Get() : nullptr) own->EditCountry(id);
  // The profile stores the choice in its own edit; the direct write below is for when there is
  // none.
  if (PersonalInfo* profile = PersonalInfo::Instance) profile->EditCountry(id);
  else Stored::SetEncryptedString("rankingCountry", id);
  CloseCountryPicker();
}

void ChooseAvatar(const std::string& id) {
  RankingList* ranking = RankingList::instance;
  // The same order as for the country: ranking row, profile or store, then close.
  if (RankingUIItem* own = ranking ? ranking->selfUnit.Get() : nullptr) own->EditAvatar(id);
  if (PersonalInfo* profile = PersonalInfo::Instance) profile->EditAvatar(id);
  else Stored::SetEncryptedString("rankingAvatar", id);
  CloseAvatarPicker();
}

void ShowCover(const std::string& songId, SpriteSlot* into) {
  if (!into) return;
  // The default cover shows until (or unless) the song's own arrives; a cover asked for
  // earlier that arrives late does not replace a later one.
  static std::unordered_map<const SpriteSlot*, std::string> asked;
  // Runs once, on the first call, and registers the emptying of the map at shutdown.
  static const bool resets = (lb::ResetAtShutdown([] { asked.clear(); }), true);
  (void)resets;
  into->SetSprite("");
  // Noted before the early return and the load. An empty id thus also cancels an earlier request,
  // and a cover that arrives at once finds its own id here.
  asked[into] = songId;
  GameManager* gm = GameManager::Instance();
  if (songId.empty() || !gm || !gm->musicCenter) return;
  lb::Ref<SpriteSlot> ref(into);
  gm->musicCenter->LoadCover(songId, [ref](const std::string& id) {
    // If A is asked for and then B, a late A finds B noted and is dropped. The slot is checked
    // first, as it may be gone by then.
    if (ref && asked[ref.Get()] == id) ref->SetSprite("cover:" + id);
  });
}

}  // namespace profile_pickers
