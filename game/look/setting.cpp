/*
 * Builds the settings screen and runs its switches, sub-pages, language choice and score export.
 * OpenSetting builds the screen when there is none and reuses it afterwards; Start collects the
 * rows from the built tree, so the order of children made in BuildSettingScreen matters. The list,
 * language, about and sensitivity pages share one root, and the Click methods swap between them,
 * with ClickReturn as the way back to the list. Switch states are read from the config center, or
 * from stored flags when there is none.
 */
#include "game/look/setting.h"

#include <optional>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/storage/file_io.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/flow/flow_ui.h"
#include "game/flow/game_manager.h"
#include "game/gameplay/beat_map.h"
#include "game/look/all_point.h"
#include "game/look/language_dropdown.h"
#include "game/look/sensitive_manager.h"
#include "game/look/set_text_str.h"
#include "game/music/music_center.h"
#include "game/music/sound_manager.h"
#include "game/player/stored_keys.h"
#include "game/sdk/tandri_sdk.h"

namespace {
using flow_ui::Box;
using flow_ui::Button;
using flow_ui::Label;
using flow_ui::Panel;

const lb::Color kRow = lb::Color::Hex(0x3b2a7a), kOn = lb::Color::Hex(0x4fd18b), kOff = lb::Color::Hex(0x6a5f8c),
                kAccent = lb::Color::Hex(0xff4fa3), kTitle = lb::Color::Hex(0xfff3b0);
constexpr float kRowW = 940, kRowH = 150;

ConfigCenter* Config() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->configCenter.get() : nullptr;
}
// With no config center the stored flag is read, on by default; the click handlers write to the
// same place by the same test.
bool Vibration() { return Config() ? Config()->IsVibration() : Stored::GetFlag("isVibration", true); }
bool Effect() { return Config() ? Config()->IsEffect() : Stored::GetFlag("isEffect", true); }

lb::GameObject* Row(const char* name, lb::Transform* rows, int n, const char* key) {
  // Rows are 150 high and 174 apart, so row 3 lies at y -522 from row 0.
  lb::GameObject* row = Panel(name, rows, {0, -n * (kRowH + 24.f)}, {kRowW, kRowH}, kRow, flow_ui::kPanelArt);
  TextSlot* l = Label("Label", row->transform(), {-170, 0}, key, 54, lb::Color::White(), {560, 100});
  l->GetComponent<lb::Text>()->alignment = lb::TextAnchor::MiddleLeft;
  return row;
}

// A switch: its first child is the fill that widens when on, its second the knob.
lb::RectTransform* Switch(const char* name, lb::Transform* row, std::function<void()> onClick) {
  lb::GameObject* sw = Panel(name, row, {330, 0}, {190, 90}, kOff);
  sw->AddComponent<lb::Button>()->onClick.AddListener(std::move(onClick));
  lb::RectTransform* fill = Panel("Fill", sw->transform(), {0, 0}, {60, 84}, kOn)->rectTransform();
  // Anchored and pivoted at the left middle, so a wider fill grows to the right from 3 units
  // inside the edge.
  fill->SetAnchors({0, 0.5f}, {0, 0.5f});
  fill->SetPivot({0, 0.5f});
  fill->SetAnchoredPosition({3, 0});
  fill->GetComponent<lb::Image>()->raycastTarget = false;
  lb::GameObject* knob = Panel("Knob", sw->transform(), {-44, 0}, {84, 84}, lb::Color::White());
  knob->GetComponent<lb::Image>()->raycastTarget = false;
  return sw->rectTransform();
}

lb::GameObject* Page(const char* name, lb::Transform* parent) {
  lb::GameObject* page = Box(name, parent, {0, 0}, {1080, 1920})->gameObject();
  return page;
}
}  // namespace

Setting* OpenSetting() {
  Setting* s = Setting::Instance;
  // A new screen slides its rows in from Start, once settingItems has been filled; a reused one
  // goes back to the list page first, whichever page it was left on.
  if (!s) return BuildSettingScreen(flow_ui::Canvas("SettingCanvas", 20));
  s->gameObject()->SetActive(true);
  s->ClickReturn();
  s->MoveSetting();
  return s;
}

void CloseSetting() {
  if (Setting* s = Setting::Instance) {
    s->MoveBack();
    s->gameObject()->SetActive(false);
  }
}

void ApplyEffectSwitch() {
  SoundManager* sm = SoundManager::Instance();
  if (sm && sm->effSoucesPar) sm->effSoucesPar->SetActive(Effect());
}

void Setting::Start() {
  Instance = this;
  // The version label and the current language's name follow every language change,
  // whichever control made it.
  lb::Ref<Setting> self(this);
  if (LanguageManager* lm = LanguageManager::Instance()) lm->Add([self] { if (self) self->ShowLanguage(); }, this);
  ShowLanguage();
  settingItems.clear();
  // Child 0 is the title and child 1 the Rows box; a child inserted before Rows in
  // BuildSettingScreen would make this collect the wrong objects.
  if (settinglist && settinglist->transform()->childCount() > 1) {
    lb::Transform* rows = settinglist->transform()->GetChild(1);
    for (int i = 0; i < rows->childCount(); ++i)
      if (auto* rt = dynamic_cast<lb::RectTransform*>(rows->GetChild(i))) settingItems.emplace_back(rt);
  }
  // Set without a tween, so the screen opens with the switches already in their stored state.
  DrawSwitch(vibBtn.Get(), Vibration(), true);
  DrawSwitch(seBtn.Get(), Effect(), true);
  // HasInstance is asked first, so Instance is not called when the SDK is absent; the row is then
  // hidden. Privacy is the last row, so hiding it leaves no gap.
  const bool eu = Tandri::TandriSdk::HasInstance() && Tandri::TandriSdk::Instance()->IsEURegion();
  if (showPrivacy) showPrivacy->SetActive(eu);
  MoveSetting();
}

void Setting::OnDestroy() {
  if (LanguageManager* lm = LanguageManager::live) lm->Remove(this);
}

void Setting::ShowLanguage() {
  if (version) version->SetText(LanguageManager::Text("Version") + " " + lb::Application::version());
  if (LanguageManager* lm = LanguageManager::Instance(); lm && nowLanguage) nowLanguage->SetText(LanguageManager::ShowName(lm->LanguageType()));
}

// Hiding the screen stops its routines, an export among them.
void Setting::OnDisable() { exporting = false; }

void Setting::ClickLanguage() {
  if (language) language->SetActive(true);
  if (settinglist) settinglist->SetActive(false);
}
void Setting::ClickAbout() {
  if (language) language->SetActive(false);
  if (settinglist) settinglist->SetActive(false);
  if (about) about->SetActive(true);
}
void Setting::ClickReturn() {
  if (language) language->SetActive(false);
  if (about) about->SetActive(false);
  // Hiding this page also runs SensitiveManager's OnDisable, which ends the adjusting mode and
  // brings the home menus back unless play has started.
  if (sensitive) sensitive->SetActive(false);
  if (backdrop) backdrop->SetActive(true);
  if (settinglist) settinglist->SetActive(true);
}
void Setting::ClickSensitive() {
  if (settinglist) settinglist->SetActive(false);
  // The backdrop would cover the ball that the player drags while trying the value; ClickReturn
  // puts it back.
  if (backdrop) backdrop->SetActive(false);
  if (sensitive) sensitive->SetActive(true);
}

void Setting::MoveSetting() {
  // Earlier slides are killed first, or one left from MoveBack would still pull its row off the
  // screen. The rows then start a screen width to the right and move to x 0, row 0 after one
  // delayTime, row 1 after two.
  for (auto& t : slides_) t.Kill();
  slides_.clear();
  for (size_t i = 0; i < settingItems.size(); ++i) {
    lb::RectTransform* rt = settingItems[i].Get();
    if (!rt) continue;
    rt->SetAnchoredPosition({static_cast<float>(lb::Screen::width()), rt->anchoredPosition().y});
    slides_.push_back(lb::DOAnchorPosX(rt, 0.f, animTime * 0.5f).SetDelay(delayTime * float(i + 1)));
  }
}

void Setting::MoveBack() {
  // The slides are kept in slides_ so that MoveSetting can stop them. Row 0 starts without delay
  // here, one step sooner than on the way in.
  for (size_t i = 0; i < settingItems.size(); ++i)
    if (lb::RectTransform* rt = settingItems[i].Get())
      slides_.push_back(lb::DOAnchorPosX(rt, float(lb::Screen::width()), animTime * 0.5f).SetDelay(delayTime * float(i)));
}

void Setting::CalculateAllTotalPoint() {
  if (exporting) return;
  GameManager* gm = GameManager::Instance();
  FlowServices* songs = gm ? gm->musicCenter.get() : nullptr;
  if (!songs) {
    lb::Log::Error("AllPoint.json: no catalogue to export");
    return;
  }
  std::vector<std::string> ids;
  if (MusicCenter* mc = songs->Catalogue()) {
    for (const auto& [id, info] : mc->_jsonInfos) ids.push_back(id);
  } else {
    ids = songs->SongIds();
  }
  // Set before the start: with no songs the routine can reach its end without a wait and clear the
  // flag, and setting it afterwards would leave it stuck on.
  exporting = true;
  StartCoroutine(ExportAllPoint(std::move(ids)));
}

lb::Routine Setting::ExportAllPoint(std::vector<std::string> ids) {
  AllPointTable table;
  std::vector<std::string> failed;
  for (const std::string& id : ids) {
    musicId = id;
    // Shared with the loader's callbacks, which may come after this screen is gone.
    auto got = std::make_shared<std::pair<bool, std::optional<std::string>>>();
    // Looked up anew for each song, as the manager may be gone after a wait. Leaving the loop
    // still writes the table gathered so far.
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->musicCenter) break;
    // Either callback sets first and so ends the wait; a failed load leaves second empty, which is
    // how it is told apart below.
    gm->musicCenter->LoadJson(
        id, [got](const std::string& text) { got->first = true, got->second = text; }, [got] { got->first = true; });
    // A plain pointer in the wait: temporaries of a co_await expression must not own anything.
    const auto* state = got.get();
    co_await lb::WaitUntil{[state] { return state->first; }};
    try {
      // A song that did not load takes the same path as a malformed map: logged, left out, and the
      // loop goes on.
      if (!got->second) throw BeatMapError(-1, "the beat map did not load");
      table.Add(id, *got->second);
    } catch (const BeatMapError& e) {
      failed.push_back(id);
      lb::Log::Error("AllPoint.json: {0} left out: {1}", id, e.reason());
    }
    dic = table.dic();
    total = table.total();
  }
  const std::string file = lb::Application::persistentDataPath() + "/AllPoint.json";
  // A failed write is reported first; then a file with songs left out as an error, a complete one
  // as information.
  if (!lb::WriteFileAtomic(file, table.Text())) lb::Log::Error("AllPoint.json: could not write {0}", file);
  else if (!failed.empty()) lb::Log::Error("AllPoint.json: {0} of {1} songs left out, total {2}", failed.size(), ids.size(), total);
  else lb::Log::Info("AllPoint.json: {0} songs, total {1}", ids.size(), total);
  exporting = false;
}

void Setting::ClickVibration() {
  const bool on = !Vibration();
  if (Config()) Config()->SetIsVibration(on);
  else Stored::SetFlag("isVibration", on);
  DrawSwitch(vibBtn.Get(), on);
}

void Setting::ClickSound() {
  const bool on = !Effect();
  if (Config()) Config()->SetIsEffect(on);
  else Stored::SetFlag("isEffect", on);
  // Comes after the save, because it reads the setting again.
  ApplyEffectSwitch();
  DrawSwitch(seBtn.Get(), on);
}

void Setting::DrawSwitch(lb::RectTransform* sw, bool on, bool instant) {
  if (!sw || sw->childCount() < 2) return;
  auto* fill = dynamic_cast<lb::RectTransform*>(sw->GetChild(0));
  auto* knob = dynamic_cast<lb::RectTransform*>(sw->GetChild(1));
  // Measured from the switch's left edge, the fill runs from 3 to 150 when on and the knob covers
  // 97 to 181; when off, 3 to 63 and 9 to 93. The fill's end is thus under the knob in both
  // states.
  const lb::Vector2 size = on ? lb::Vector2{147, 84} : lb::Vector2{60, 84};
  const float x = on ? 44.f : -44.f;
  if (instant) {
    if (fill) fill->SetSizeDelta(size);
    if (knob) knob->SetAnchoredPosition({x, knob->anchoredPosition().y});
    return;
  }
  if (fill) lb::DOSizeDelta(fill, size, 0.1f).SetEase(lb::Ease::Linear);
  if (knob) lb::DOAnchorPosX(knob, x, 0.1f).SetEase(lb::Ease::Linear);
}

void LanguageUIItem::Init(int index, const std::string& showName, const std::string& current) {
  idx = index;
  str = showName;
  if (label) label->SetText(showName);
  LanguageManager::EnumLanguageType mine;
  // mine is read only when the name was found, so the comparison must stay behind the &&.
  const bool chosen = LanguageManager::LanguageOfShowName(showName, &mine) &&
                      Tessel::Excel2Json::Export::ToString(mine) == current;
  if (auto* img = GetComponent<lb::Image>()) img->color = chosen ? kAccent : kRow;
}

void LanguageUIItem::OnChangeLanguage() {
  LanguageManager::EnumLanguageType lang;
  if (!LanguageManager::LanguageOfShowName(str, &lang)) return;
  LanguageManager* lm = LanguageManager::Instance();
  lm->SetLanguageType(lang);
  // The type is set first, so that GetNowLuaguage gives the new language to save.
  lm->SetUserLanguage(lm->GetNowLuaguage());
  if (Setting* s = Setting::Instance) {
    // The entries are set up again with their own index and name, which moves the highlight to the
    // new choice.
    if (s->language)
      for (LanguageUIItem* e : s->language->GetComponentsInChildren<LanguageUIItem>()) e->Init(e->idx, e->str, lm->GetNowLuaguage());
  }
}

Setting* BuildSettingScreen(lb::Transform* parent) {
  lb::GameObject* root = Box("Setting", parent, {0, 0}, {1080, 1920})->gameObject();
  // Made first so that it is drawn behind the pages, which are later children of the same root.
  lb::GameObject* backdrop = Panel("Backdrop", root->transform(), {0, 0}, {1080, 1920}, lb::Color::White(), flow_ui::kBackdropArt, 0);
  auto* s = root->AddComponent<Setting>();
  s->backdrop = backdrop;
  lb::Ref<Setting> self(s);

  // The settings page: its title, then its rows (the slide-in set), then the version.
  lb::GameObject* list = Page("SettingList", root->transform());
  s->settinglist = list;
  Label("Title", list->transform(), {0, 760}, "Settings", 84, kTitle);
  // Row 6 ends at 480 - 1044 - 75 = -639, above the version text at -700.
  lb::Transform* rows = Box("Rows", list->transform(), {0, 480}, {kRowW, kRowH})->transform();
  s->vibBtn = Switch("vibBtn", Row("Vibration", rows, 0, "Vibration")->transform(), [self] { if (self) self->ClickVibration(); });
  s->seBtn = Switch("seBtn", Row("Sound", rows, 1, "Sound")->transform(), [self] { if (self) self->ClickSound(); });
  lb::GameObject* lang = Row("LanguageEntry", rows, 2, "Language");
  lang->AddComponent<lb::Button>()->onClick.AddListener([self] { if (self) self->ClickLanguage(); });
  s->nowLanguage = Label("nowLanguage", lang->transform(), {250, 0}, "", 50, kTitle, {400, 100});
  s->nowLanguage->GetComponent<lb::Text>()->alignment = lb::TextAnchor::MiddleRight;
  lb::GameObject* sens = Row("SensitiveEntry", rows, 3, "Sensitivity");
  sens->AddComponent<lb::Button>()->onClick.AddListener([self] { if (self) self->ClickSensitive(); });
  lb::GameObject* cal = Row("CalibrateEntry", rows, 4, "CalibrateTitle");
  cal->AddComponent<lb::Button>()->onClick.AddListener([] { if (Setting::OpenCalibrate) Setting::OpenCalibrate(); });
  lb::GameObject* aboutRow = Row("AboutEntry", rows, 5, "About");
  aboutRow->AddComponent<lb::Button>()->onClick.AddListener([self] { if (self) self->ClickAbout(); });
  lb::GameObject* privacy = Row("PrivacyEntry", rows, 6, "Privacy");
  privacy->AddComponent<lb::Button>()->onClick.AddListener([] {
    if (Tandri::TandriSdk::HasInstance()) Tandri::TandriSdk::Instance()->ShowPrivacy();
  });
  s->showPrivacy = privacy;
  // Above the home menu bar, which covers the bottom 200 units of the screen.
  s->version = Label("version", list->transform(), {0, -700}, "", 40, lb::Color::Hex(0xc9c2ff));

  // The language page: one entry per language, in table order.
  lb::GameObject* page = Page("Language", root->transform());
  s->language = page;
  Label("Title", page->transform(), {0, 760}, "Language", 84, kTitle);
  const std::string current = LanguageManager::Instance()->GetNowLuaguage();
  // Casts 0 to 10 to the language type, so those values must run without gaps. Entry 10 is at 560
  // - 1180 = -620 and ends at -670, clear of the button whose top is at -715.
  for (int i = 0; i < 11; ++i) {
    const auto l = static_cast<LanguageManager::EnumLanguageType>(i);
    lb::GameObject* e = Panel("LanguageUnit", page->transform(), {0, 560.f - i * 118.f}, {760, 100}, kRow, flow_ui::kPanelArt, 30);
    auto* item = e->AddComponent<LanguageUIItem>();
    item->label = Label("Label", e->transform(), {0, 0}, "", 50, lb::Color::White(), {700, 90});
    item->Init(i, LanguageManager::ShowName(l), current);
    lb::Ref<LanguageUIItem> ref(item);
    e->AddComponent<lb::Button>()->onClick.AddListener([ref] { if (ref) ref->OnChangeLanguage(); });
  }
  Button("ReturnBtn", page->transform(), {0, -780}, {420, 130}, kAccent, "Continue", [self] { if (self) self->ClickReturn(); },
         flow_ui::kButtonArt);
  page->SetActive(false);

  // About: the game and its version; a tap goes back.
  lb::GameObject* aboutPage = Page("About", root->transform());
  s->about = aboutPage;
  Label("Title", aboutPage->transform(), {0, 300}, "About", 84, kTitle);
  Label("Name", aboutPage->transform(), {0, 120}, "lanebeat", 72);
  Label("Version", aboutPage->transform(), {0, 0}, lb::Application::version(), 48, lb::Color::Hex(0xc9c2ff));
  Button("ReturnBtn", aboutPage->transform(), {0, -300}, {420, 130}, kAccent, "Continue", [self] { if (self) self->ClickReturn(); },
         flow_ui::kButtonArt);
  // The maximum-score export, for whoever prepares the shipped content on a device.
  Button("AllPointBtn", aboutPage->transform(), {0, -520}, {520, 100}, kRow, "Export Scores",
         [self] { if (self) self->CalculateAllTotalPoint(); }, flow_ui::kQuietButtonArt);
  BuildLanguageDropdown(aboutPage->transform(), {0, -150});
  aboutPage->SetActive(false);

  // The page comes back hidden; its Continue button calls ClickReturn, which hides it again and
  // restores the backdrop and the list.
  s->sensitive = BuildSensitivePage(root->transform(), [self] { if (self) self->ClickReturn(); })->gameObject();
  return s;
}
