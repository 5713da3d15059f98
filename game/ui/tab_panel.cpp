/*
 * Builds the bottom tab bar with the song hall and switches between the screens behind the tabs. A
 * press reaches OnTab, which finds the tab by the name of the selected object, closes the other
 * screens, then calls both SwitchPanel forms: the bool one opens the screen and records lastClick,
 * the string one animates the icons. Opening a tab other than settings moves the coin and star
 * totals aside. When the song hall closes, its onClosed callback runs BackHome, which restores the
 * home layout.
 */
#include "game/ui/tab_panel.h"

#include "engine/input/event_system.h"
#include "engine/render/particle_system.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/flow/flow_ui.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_flow.h"
#include "game/gameplay/sliders.h"
#include "game/sdk/rl_ads_manager.h"
#include "game/ui/hall_style.h"
#include "game/ui/music_list.h"

namespace {

// A glyph drawn on a tab's image fades with it.
class FollowImageAlpha : public lb::Component {
public:
  lb::Ref<lb::Image> image;
  // Runs after the frame's Update calls and copies the alpha alone, so the glyph keeps its own
  // colour.
  void LateUpdate() override {
    if (auto* t = GetComponent<lb::Text>(); t && image) t->color.a = image->color.a;
  }
};

struct TabLook {
  const char* name;
  const char* glyph;
  const char* label;
  lb::Color color;
};
// The name ties the code together: it is given to both the tab and its icon, OnTab reads it from
// the pressed tab, and SwitchPanel matches it against the icon. Except for "music", it is also the
// key into Screens.
const TabLook kTabs[] = {{"music", "♫", "SONGS", hall_style::kPink},
                         {"skin", "●", "SKINS", hall_style::kCyan},
                         {"ranking", "♛", "RANKING", hall_style::kGold},
                         {"setting", "⚙", "SETTINGS", {0.7f, 0.55f, 1, 1}}};

lb::RectTransform* Totals() {
  LevelFlow* flow = LevelFlow::Instance;
  return flow ? flow->CoinStarGroup.Get() : nullptr;
}

}  // namespace

TabPanel* TabPanel::Build(lb::Transform* home, LevelFlow* flow) {
  using namespace hall_style;
  MusicList* hall = MusicList::Build(home);
  lb::RectTransform* bar = flow_ui::Box("TabPanel", home, {0, -860}, {1080, 200});
  auto* layer = bar->gameObject()->AddComponent<lb::Canvas>();
  // Gives the bar a drawing order of its own, independent of its place in the home hierarchy.
  layer->overrideSorting = true;
  layer->sortingOrder = kMenuOrder;
  auto* tp = bar->gameObject()->AddComponent<TabPanel>();
  tp->musicList = hall;
  tp->topitem = hall->topitem;
  // The parent of home when there is one, otherwise home itself. Its width decides where
  // MoveCoinStarGroup puts the totals.
  tp->canvas = dynamic_cast<lb::RectTransform*>(home->parent() ? home->parent() : home);
  flow_ui::Panel("Bar", bar, {0, 0}, {1080, 200}, kCard, flow_ui::kPanelArt);

  // Starts with width 0 and so is not visible until a tab is chosen.
  auto* highlight = flow_ui::Panel("selectedEffect", bar, {-405, -36}, {0, 16}, kPink, flow_ui::kButtonArt, 12)->rectTransform();
  highlight->GetComponent<lb::Image>()->color = {1, 0.31f, 0.64f, 0.55f};
  highlight->GetComponent<lb::Image>()->raycastTarget = false;
  tp->selectedEffect = highlight;
  lb::RectTransform* click = flow_ui::Box("clickEffect", bar, {0, 0}, {10, 10});
  auto* sparks = click->gameObject()->AddComponent<lb::ParticleSystem>();
  sparks->main.loop = false;
  sparks->main.playOnAwake = false;
  sparks->main.duration = 0.3f;
  sparks->main.startLifetime = 0.45f;
  sparks->main.startSpeed = 420;
  sparks->main.startSize = 26;
  sparks->main.startColor = {1, 0.55f, 0.85f, 1};
  // No steady emission: each Play gives a single burst of 18 particles, and nothing plays on
  // awake.
  sparks->emission.rateOverTime = 0;
  sparks->emission.bursts = {{0, 18}};
  sparks->shape.angle = 180;
  tp->clickEffect = click;

  lb::Ref<TabPanel> self(tp);
  // Four tabs of width 270 at x -405, -135, 135 and 405 fill the 1080 wide bar exactly. A further
  // tab would need new widths.
  float x = -405;
  for (const TabLook& look : kTabs) {
    lb::GameObject* tab = flow_ui::Panel(look.name, bar, {x, 0}, {270, 200}, {0, 0, 0, 0});
    // The listener does not say which tab was pressed; OnTab asks the event system.
    tab->AddComponent<lb::Button>()->onClick.AddListener([self] {
      if (self) self->OnTab();
    });
    // The label first: the highlight colours the first text under the tab.
    TextSlot* label = flow_ui::Label("Label", tab->transform(), {0, -36}, look.label, 32, lb::Color::White(), {260, 46});
    label->GetComponent<lb::Text>()->raycastTarget = false;
    lb::GameObject* icon = flow_ui::Panel(look.name, tab->transform(), {0, 34}, {96, 96}, look.color, flow_ui::kButtonArt, 0);
    auto* img = icon->GetComponent<lb::Image>();
    img->color = look.color;
    img->raycastTarget = false;
    TextSlot* glyph = flow_ui::Label("Glyph", icon->transform(), {0, 2}, look.glyph, 58, {0.08f, 0.02f, 0.16f, 1}, {96, 96});
    glyph->GetComponent<lb::Text>()->raycastTarget = false;
    glyph->gameObject()->AddComponent<FollowImageAlpha>()->image = img;
    tp->topImages.emplace_back(img);
    x += 270;
  }

  // The totals draw above the song hall when they slide into its top bar.
  if (flow && flow->CoinStarGroup) {
    auto* over = flow->CoinStarGroup->gameObject()->AddComponent<lb::Canvas>();
    over->overrideSorting = true;
    over->sortingOrder = kTotalsOrder;
  }
  hall->onClosed = [self] {
    if (self) self->BackHome();
  };
  // Applied at once here, and again in Start.
  tp->HideForNewPlayer();
  return tp;
}

void TabPanel::Start() {
  Instance = this;
  lastDotEvent = 0;
  if (skinPanel) skinPanelPosX = skinPanel->anchoredPosition().x;
  HideForNewPlayer();
}

void TabPanel::HideForNewPlayer() {
  GameManager* gm = GameManager::Instance();
  // This can hide the bar but never shows it again. Without a game manager or configuration the
  // bar stays as it is.
  if (gm && gm->configCenter && gm->configCenter->IsNewPlayer()) gameObject()->SetActive(false);
}

void TabPanel::OnDestroy() {
  // Instance is cleared only if it still refers to this panel, so a newer panel that has taken its
  // place is kept.
  if (Instance == this) Instance = nullptr;
  selectsq.Kill(false);
  groupFade_.Kill(false);
}

void TabPanel::OnTab() {
  lb::GameObject* pressed = lb::EventSystem::current()->currentSelectedGameObject();
  const std::string name = pressed ? pressed->name() : "";
  // A tab whose screen is not in this build yet does nothing.
  if (name != "music" && !Screens.count(name)) return;
  // The other screens close before the new one opens, and a screen may have no close action.
  for (auto& [tab, screen] : Screens)
    if (tab != name && screen.close) screen.close(*this);
  if (name != "music" && musicList && musicList->IsOpen()) musicList->DisableList();
  // This call has to come first: it sets lastClick, which the string form reads to choose its set
  // of icons.
  SwitchPanel(true);
  SwitchPanel(name);
}

// With true it opens the pressed tab's screen and records it in lastClick. With false it just
// moves the highlight and leaves lastClick alone.
void TabPanel::SwitchPanel(bool if_tab) {
  lb::GameObject* pressed = lb::EventSystem::current()->currentSelectedGameObject();
  const std::string name = pressed ? pressed->name() : "";
  if (!if_tab) {
    SwitchPanel(name);
    return;
  }
  lastClick = name;
  RLAdsManager* ads = RLAdsManager::Instance();
  if (name == "setting") {
    if (settingPanel) settingPanel->gameObject()->SetActive(true);
    ads->DotEvent("UE", "view_show", "设置");
  } else if (name == "skin") {
    MoveCoinStarGroup(true);
    if (skinPanel) skinPanel->gameObject()->SetActive(true);
    ads->DotEvent("UE", "view_show", "皮肤");
  } else if (name == "music") {
    MoveCoinStarGroup(true);
    if (topitem) topitem->gameObject()->SetActive(true);
    if (musicList) {
      musicList->ActiveList();
      musicList->CreateItem("");
    }
    ads->DotEvent("UE", "view_show", "歌曲列表");
  } else if (name == "ranking") {
    MoveCoinStarGroup(true);
  }
  // A registered open action runs after the built-in steps above, so it finds the totals already
  // moved.
  if (auto it = Screens.find(name); it != Screens.end() && it->second.open) it->second.open(*this);
}

// Lights the icon whose name equals btnName and dims the rest. Pass a std::string: a plain literal
// would convert to bool and pick the other form.
void TabPanel::SwitchPanel(const std::string& btnName) {
  const bool ranking = lastClick == "ranking";
  auto& images = ranking ? rankImages : topImages;
  lb::RectTransform* highlight = ranking ? selectedEffectForRanking.Get() : selectedEffect.Get();
  // Stops the last tab's animation, which would otherwise go on driving the highlight and the old
  // icon.
  selectsq.Kill(false);
  for (auto& ref : images) {
    lb::Image* image = ref.Get();
    if (!image) continue;
    lb::Transform* parent = image->transform()->parent();
    // The first text under the tab is its label, not the glyph, thanks to the order in which Build
    // creates them.
    lb::Text* text = parent ? parent->gameObject()->GetComponentInChildren<lb::Text>(true) : nullptr;
    if (image->gameObject()->name() != btnName) {
      // An unselected icon is made fully transparent while its label stays at half strength.
      image->color = {image->color.r, image->color.g, image->color.b, 0};
      if (text) text->color = {1, 1, 1, 0.5f};
      continue;
    }
    if (clickEffect) clickEffect->SetPosition(image->transform()->position());
    PlayClick();
    lb::DOFade(image, 1.f, animtime).SetEase(lb::Ease::Linear);
    image->transform()->SetLocalScale({0, 0, 0});
    if (text) text->color = {1, 1, 1, 1};
    // Timeline: the highlight widens to 251 from 0 to 0.2 s and grows to a height of 29 by 0.4 s,
    // while it slides under the label from 0 to 0.3 s. The icon, set to scale 0 above, grows back
    // and fades in from 0.3 to 0.6 s.
    lb::Sequence sq = lb::Tweens::NewSequence();
    if (highlight) {
      sq.Append(lb::DOSizeDelta(highlight, {251, 16}, 0.2f).SetEase(lb::Ease::Linear));
      sq.Append(lb::DOSizeDelta(highlight, {251, 29}, 0.2f).SetEase(lb::Ease::Linear));
      if (text) sq.Insert(0, lb::DOMoveX(highlight, text->transform()->position().x, 0.3f).SetEase(lb::Ease::Linear));
    }
    sq.Insert(0.3f, lb::DOFade(image, 1.f, 0.3f).SetEase(lb::Ease::Linear));
    sq.Insert(0.3f, lb::DOScale(image->transform(), 1.f, 0.3f).SetEase(lb::Ease::Linear));
    selectsq = sq;
  }
}

void TabPanel::PlayClick() {
  if (!clickEffect) return;
  for (lb::ParticleSystem* ps : clickEffect->gameObject()->GetComponentsInChildren<lb::ParticleSystem>()) ps->Play();
}

// Places the totals for an open screen (true) or for home (false). On a canvas 1080 wide that is x
// 270 or -135; y is kept.
void TabPanel::MoveCoinStarGroup(bool ifRight) {
  lb::RectTransform* group = Totals();
  const float width = canvas ? canvas->rect().width : 1080.f;
  if (group) {
    auto* fade = group->GetComponent<lb::CanvasGroup>();
    if (!ifRight) group->SetAnchoredPosition({width * -0.125f, group->anchoredPosition().y});
    else group->SetAnchoredPosition({width * 0.25f, group->anchoredPosition().y});
    if (fade) {
      // The old fade is stopped before alpha is reset, so it cannot overwrite the 0 from which the
      // new one starts.
      groupFade_.Kill(false);
      fade->alpha = 0;
      groupFade_ = lb::DOFade(fade, 1.f, 0.3f, this).SetEase(lb::Ease::Linear).SetDelay(0.1f);
    }
  }
  // These parts belong to the home view and are hidden while the totals are moved aside.
  if (Plane_) Plane_->SetActive(!ifRight);
  if (Sliders* s = Sliders::sliders; s && s->top) s->top->gameObject()->SetActive(!ifRight);
}

// Undoes what a tab press changed: the totals return, icons and labels get full strength, and the
// highlight shrinks to width 0.
void TabPanel::BackHome() {
  MoveCoinStarGroup(false);
  lastClick.clear();
  // Stopped before the values are restored, or the sequence would change them again.
  selectsq.Kill(false);
  for (auto& ref : topImages)
    if (lb::Image* image = ref.Get()) {
      image->color.a = 1;
      image->transform()->SetLocalScale({1, 1, 1});
      if (lb::Transform* parent = image->transform()->parent())
        if (auto* text = parent->gameObject()->GetComponentInChildren<lb::Text>(true)) text->color = {1, 1, 1, 1};
    }
  if (selectedEffect) selectedEffect->SetSizeDelta({0, 16});
}

void TabPanel::Rerender() { StartCoroutine(RerenderRoutine()); }

// Switches the background canvas off after 0.5 s and on again after another 0.5 s.
lb::Routine TabPanel::RerenderRoutine() {
  co_await lb::WaitForSeconds{0.5f};
  Sliders* s = Sliders::sliders;
  if (s && s->BackgroundCanvas) s->BackgroundCanvas->gameObject()->SetActive(false);
  co_await lb::WaitForSeconds{0.5f};
  // Read again because the object may have gone or been replaced during the wait.
  s = Sliders::sliders;
  if (s && s->BackgroundCanvas) s->BackgroundCanvas->gameObject()->SetActive(true);
}
