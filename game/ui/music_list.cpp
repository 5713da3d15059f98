/*
 * Builds the song hall's objects in code and runs the panel: its tabs, scrolling, opening, closing
 * and preview sound. Build makes the tree and wires search and the buttons; Start then copies the
 * catalogue's groups and makes a tab for each. CreateItem shows one group through the recycling
 * list, which calls OnInit to fill a row from infos. It finds no songs until Start has filled
 * infoLists. ActiveList and Close are the two ends of a visit, and both register with or leave
 * BackPages.
 */
#include "game/ui/music_list.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/log.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "game/flow/flow_ui.h"
#include "game/look/set_text_str.h"
#include "game/flow/game_manager.h"
#include "game/flow/loading_scene.h"
#include "game/music/music_center.h"
#include "game/player/stored_keys.h"
#include "game/ui/back_pages.h"
#include "game/ui/hall_style.h"
#include "game/ui/music_ui_item.h"
#include "game/ui/search_list.h"


namespace {

std::string Upper(std::string s) {
  // toupper is undefined for negative values, so each byte passes through unsigned char first.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

MusicCenter* Records() {
  GameManager* gm = GameManager::Instance();
  return gm && gm->musicCenter ? gm->musicCenter->Catalogue() : nullptr;
}

FlowServices* Services() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->musicCenter.get() : nullptr;
}

}  // namespace

// A scroll view of song rows: a masked window of the list's size over a content that a
// recycling list lays out. The window's own image takes the finger (drawn see-through).
UIList* BuildSongScroll(const char* name, lb::Transform* parent, lb::Vector2 pos, lb::Vector2 size) {
  using namespace hall_style;
  lb::GameObject* view = flow_ui::Panel(name, parent, pos, size, {0, 0, 0, 0});
  view->AddComponent<lb::RectMask2D>();
  auto* scroll = view->AddComponent<lb::ScrollRect>();
  scroll->horizontal = false;
  lb::GameObject* content = lb::GameObject::CreateUI("Content", view->transform());
  lb::RectTransform* crt = content->rectTransform();
  // Anchors and pivot are at the top left, so the content grows downwards from the window's top
  // edge as its height changes.
  crt->SetAnchors({0, 1}, {0, 1});
  crt->SetPivot({0, 1});
  crt->SetAnchoredPosition({0, 0});
  crt->SetSizeDelta({size.x, 0});
  scroll->content = crt;
  scroll->viewport = view->rectTransform();
  auto* list = content->AddComponent<UIList>();
  list->ViewPort = view->rectTransform();
  // For a 1040 wide window a cell is 1000 by 204: the row's own 1000 by 180 plus the gap below it.
  list->CellSize = {size.x - 40, kRowHeight + kRowGap};
  list->Padding.Left = 20;
  list->Padding.Top = 12;
  list->Padding.Bottom = 12;
  return list;
}

MusicList* MusicList::Build(lb::Transform* parent) {
  using namespace hall_style;
  // The preview clips belong to one run.
  static const bool resets = (lb::ResetAtShutdown([] { music.clear(); }), true);
  (void)resets;
  lb::RectTransform* holder = flow_ui::Box("MusicList", parent, {0, 0}, {1080, 1920});
  auto* layer = holder->gameObject()->AddComponent<lb::Canvas>();
  layer->overrideSorting = true;
  layer->sortingOrder = kHallOrder;
  // The component sits on the holder and not on the panel, so hiding the panel leaves this object
  // itself active.
  auto* ml = holder->gameObject()->AddComponent<MusicList>();
  ml->canvas = holder;
  ml->unitPrefab = MusicUIItem::Create;

  lb::RectTransform* panel = flow_ui::Box("list", holder, {0, 0}, {1080, 1920});
  ml->list = panel->gameObject();
  panel->gameObject()->AddComponent<lb::CanvasGroup>();
  lb::GameObject* back = flow_ui::Panel("Backdrop", panel, {0, 0}, {1080, 1920}, kBackdrop, flow_ui::kBackdropArt, 0);
  if (back->GetComponent<lb::Image>()->sprite) back->GetComponent<lb::Image>()->color = {0.42f, 0.36f, 0.62f, 1};

  // The top bar: back, the tab's title (the totals slide in on its right).
  lb::RectTransform* top = flow_ui::Box("topitem", panel, {0, 760}, {1080, 160});
  ml->topitem = top;
  // The button keeps a checked reference instead of a bare pointer, so a click after the hall is
  // gone does nothing.
  lb::Ref<MusicList> self(ml);
  lb::GameObject* ret = flow_ui::Button("returnBtn", top, {-465, 0}, {110, 110}, {1, 1, 1, 0.12f}, "←", [self] {
    if (self) self->Close();
  }, flow_ui::kQuietButtonArt);
  hall_style::SetFontSize(ret->GetComponentInChildren<lb::Text>(true), 60);
  TextSlot* title = flow_ui::Label("AllsongText", top, {-150, 0}, "ALL SONGS", 56, lb::Color::White(), {480, 90});
  title->GetComponent<lb::Text>()->alignment = lb::TextAnchor::MiddleLeft;
  title->gameObject()->AddComponent<lb::ContentSizeFitter>();
  ml->AllsongText = title->GetComponent<lb::Text>();

  // The group tabs (made when the catalogue's groups are known) and the search box.
  lb::RectTransform* nav = flow_ui::Box("Navigation", panel, {-170, 600}, {720, 90});
  lb::GameObject* box = flow_ui::Panel("SearchList", panel, {0, 600}, {180, 75}, {1, 1, 1, 0.14f}, flow_ui::kQuietButtonArt);
  lb::RectTransform* brt = box->rectTransform();
  // With the pivot on its right edge the box keeps that edge at x 510 when its width changes, and
  // grows to the left.
  brt->SetPivot({1, 0.5f});
  brt->SetAnchoredPosition({510, 600});
  auto* field = box->AddComponent<lb::InputField>();
  TextSlot* typed = flow_ui::Label("Text", box->transform(), {0, 0}, "", 36, lb::Color::White(), {160, 70});
  typed->GetComponent<lb::Text>()->alignment = lb::TextAnchor::MiddleLeft;
  typed->GetComponent<TextSlot>()->changed = nullptr;
  lb::RectTransform* trt = typed->gameObject()->rectTransform();
  trt->SetAnchors({0, 0}, {1, 1});
  trt->SetOffsetMin({24, 0});
  trt->SetOffsetMax({-16, 0});
  field->textComponent = typed->GetComponent<lb::Text>();
  TextSlot* hint = flow_ui::Label("Placeholder", box->transform(), {0, 0}, "SEARCH", 34, kDim, {180, 70});
  field->placeholder = hint->GetComponent<lb::Text>();
  lb::GameObject* cancel = flow_ui::Button("cancelBtn", panel, {-400, 600}, {220, 80}, {1, 1, 1, 0.12f}, "CANCEL", [] {}, flow_ui::kQuietButtonArt);
  hall_style::SetFontSize(cancel->GetComponentInChildren<lb::Text>(true), 38);
  cancel->SetActive(false);

  UIList* main = BuildSongScroll("Scroll", panel, {0, -120}, {1040, 1240});
  ml->uiList = main;
  lb::GameObject* results = flow_ui::Box("searchResultPanel", panel, {0, -120}, {1040, 1240})->gameObject();
  UIList* found = BuildSongScroll("Scroll", results->transform(), {0, 0}, {1040, 1240});
  TextSlot* none = flow_ui::Label("NothingFound", results->transform(), {0, 300}, "NO SONGS FOUND", 52, kDim, {900, 100});
  results->SetActive(false);

  auto* sl = box->AddComponent<SearchList>();
  sl->searchResultPanel = results;
  // The list component is on the content object, so its parent is the scroll view that search has
  // to hide or show as a whole.
  sl->mainList = main->transform()->parent()->gameObject();
  sl->Navigation = nav->gameObject();
  sl->cancelBtn = cancel;
  sl->returnBtn = ret;
  sl->text = none->GetComponent<lb::Text>();
  sl->uiList = found;
  ml->search = sl;
  lb::Ref<SearchList> sref(sl);
  // The button was made with an empty action because the SearchList it calls did not exist yet;
  // the real action replaces it here.
  cancel->GetComponent<lb::Button>()->onClick.RemoveAllListeners();
  cancel->GetComponent<lb::Button>()->onClick.AddListener([sref] {
    if (sref) sref->EndSearch();
  });

  // Opening fades and lifts the panel in; closing runs it backwards.
  auto open = lb::AnimationClip::Create("open", 0.3f);
  open->AddCustom("", [](lb::GameObject* go, float v) {
    if (auto* g = go->GetComponent<lb::CanvasGroup>()) g->alpha = v;
    // Halfway through, v is 0.5 and the panel stands 40 below its resting place at half opacity.
    go->rectTransform()->SetAnchoredPosition({0, (1 - v) * -80.f});
  }, lb::AnimationCurve::Linear(0, 0, 0.3f, 1));
  auto* animator = panel->gameObject()->AddComponent<lb::Animator>();
  animator->AddState("open", open);
  ml->Animator = animator;
  // Hidden from the first frame on, before its set-up has run.
  panel->gameObject()->SetActive(false);
  return ml;
}

// Takes the screen size from the panel, the selected song from storage and the groups from the
// catalogue, then leaves the panel hidden with its top bar parked off screen.
void MusicList::Start() {
  musicList = this;
  GameManager* gm = GameManager::Instance();
  if (!uiList) uiList = GetComponentInChildren<UIList>(true);
  if (list) {
    if (auto* rt = list->rectTransform()) {
      // Must come before the top bar is parked below, which uses this width as its distance.
      gm->SetScreenWidth(rt->rect().width);
      gm->SetScreenHeight(rt->rect().height);
    }
  }
  gm->backgroundPlaying = Stored::GetString("SelectedMusic", gm->NewPlayerMusic());
  // emplace leaves an id that is already in the map with the clip it has.
  if (LoadingScene::Instance)
    for (auto& [name, clip] : LoadingScene::Instance->music) music.emplace(name, clip);
  infoLists.Clear();
  if (MusicCenter* mc = Records()) {
    // The lists are prepared before they are copied; the tabs and CreateItem work from this copy.
    mc->PrepareList();
    infoLists = mc->infoList;
  }
  // One tab per group of the catalogue, in the catalogue's order.
  if (search && search->Navigation) {
    lb::Transform* nav = search->Navigation->transform();
    // Four tabs take their full width; more share the row (a "My songs" group and others).
    const float gap = 15, rowWidth = 720;
    // At least 1, so an empty catalogue does not divide by zero.
    const float n = static_cast<float>(std::max<size_t>(1, infoLists.Count()));
    // Four groups would get 168.75 each and are capped at 160; six groups get 107.5 each.
    const float w = std::min(160.f, (rowWidth - gap * (n - 1)) / n);
    float x = -rowWidth / 2 + w / 2;
    lb::Ref<MusicList> self(this);
    for (const auto& [name, songs] : infoLists) {
      const std::string group = name;
      // The tab object carries the group name unchanged, because CreateItem compares it with
      // listType to find the chosen tab. Just the label is upper-cased.
      lb::GameObject* tab = flow_ui::Button(group.c_str(), nav, {x, 0}, {w, 80}, {1, 1, 1, 0.12f}, Upper(group), [self, group] {
        if (self) self->CreateItem(group);
      }, flow_ui::kQuietButtonArt);
      hall_style::SetFontSize(tab->GetComponentInChildren<lb::Text>(true), 34);
      flow_ui::OneLine(tab);
      x += w + gap;
    }
  }
  // One unit beyond a full screen width to the left: -1081 on a width of 1080. ClickMusicList
  // slides it back to 0.
  if (topitem) topitem->SetAnchoredPosition({-1 - gm->ScreenWidth(), topitem->anchoredPosition().y});
  StartCoroutine(RefreshTitleLayout());
  if (list) list->SetActive(false);
}

void MusicList::OnDestroy() {
  // Cleared just when it still points here, so a newer hall that has taken the place stays
  // reachable.
  if (musicList == this) musicList = nullptr;
  PanelTweener.Kill(false);
}

// Turns the title's size fitter off, asks for a new layout, and turns the fitter on again a frame
// later, so the title is measured afresh.
lb::Routine MusicList::RefreshTitleLayout() {
  co_await lb::NextFrame{};
  auto* fitter = AllsongText ? AllsongText->GetComponent<lb::ContentSizeFitter>() : nullptr;
  if (fitter) fitter->SetEnabled(false);
  if (AllsongText) lb::LayoutRebuilder::MarkLayoutForRebuild(AllsongText->rectTransform());
  co_await lb::NextFrame{};
  if (fitter) fitter->SetEnabled(true);
}

void PlayEntrances(UIList* list) {
  if (!list) return;
  auto shown = list->GetRendererElements();
  if (shown.empty()) return;
  // The shown elements are not assumed to be in order, so the lowest index is searched for. Rows
  // 12, 10 and 11 get the steps 2, 0 and 1.
  int first = shown.front()->Index;
  for (UIListElement* e : shown) first = std::min(first, e->Index);
  for (UIListElement* e : shown)
    if (auto* row = dynamic_cast<MusicUIItem*>(e->Com.Get())) row->Play_2(e->Index - first);
}

// Switches the list to a group. The old tab's scroll position is stored first, then listType
// changes, the rows are bound again, and the new tab's position is restored. A blank type keeps
// the current group, which makes it a plain reload.
void MusicList::CreateItem(const std::string& type) {
  UIList* ul = uiList.Get();
  if (!ul) return;
  auto* content = dynamic_cast<lb::RectTransform*>(ul->transform());
  // A tab gets its entry at the end of its first showing, so the first call has nothing to store
  // here.
  if (contentPos.count(listType)) contentPos[listType] = content->anchoredPosition().y;
  if (!hall_style::Trim(type).empty()) listType = hall_style::Trim(type);
  float target = contentPos.count(listType) ? contentPos[listType] : 0.f;
  const std::vector<MusicInfoPtr>* songs = infoLists.Find(listType);
  // An unknown group gives an empty list, not an error.
  infos = songs ? *songs : std::vector<MusicInfoPtr>{};
  lb::Ref<MusicList> self(this);
  ul->BindItemsRenderHandle<MusicUIItem>([self](int i, UIComponent* c) {
    if (self) self->OnInit(i, c);
  }, unitPrefab, static_cast<int>(infos.size()));
  GameManager* gm = GameManager::Instance();
  // Once per hall, the list starts at the selected song instead of the top. The new player's
  // default song is left out, and a song that is not in "All" leaves the target as it was.
  if (Allsong) {
    if (gm->backgroundPlaying != gm->NewPlayerMusic())
      if (const std::vector<MusicInfoPtr>* all = infoLists.Find("All")) {
        auto it = std::find_if(all->begin(), all->end(), [&](const MusicInfoPtr& m) { return m->musicId == gm->backgroundPlaying; });
        if (it != all->end()) target = ul->GetItemPosition(static_cast<int>(it - all->begin())).y;
      }
    Allsong = false;
  }
  // The position set here is where the tab rests: a fling still running would carry it off.
  for (lb::Transform* t = content->parent(); t; t = t->parent())
    if (auto* scroll = t->gameObject()->GetComponent<lb::ScrollRect>()) {
      scroll->StopMovement();
      break;
    }
  // The target may have either sign, an item's position or a stored scroll offset; -612 and 612
  // both come to rest at 612.
  content->SetAnchoredPosition({content->anchoredPosition().x, std::fabs(target)});
  contentPos[listType] = target;
  // Refreshed after the move, so the entrances below play on the rows at the new position.
  ul->RefreshItem();
  PlayEntrances(ul);
  // The chosen group's tab stands out.
  if (search && search->Navigation)
    for (lb::Transform* t : search->Navigation->transform()->children())
      if (auto* img = t->gameObject()->GetComponent<lb::Image>()) {
        const bool on = t->gameObject()->name() == listType;
        img->color = on ? lb::Color{1, 0.45f, 0.75f, 1} : lb::Color{1, 1, 1, 0.35f};
      }
  if (AllsongText) SetKeyedText(AllsongText->gameObject(), listType == "All" ? "ALL SONGS" : Upper(listType));
}

void MusicList::OnInit(int index, UIComponent* com) {
  // infos can be replaced by a shorter list, so an index outside it is ignored. The last argument
  // to Init marks the final row: index 11 of 12 songs.
  if (index < 0 || index >= static_cast<int>(infos.size())) return;
  if (auto* row = dynamic_cast<MusicUIItem*>(com))
    row->Init(infos[static_cast<size_t>(index)], "歌曲列表", fewcoin.Get(), index == static_cast<int>(infos.size()) - 1);
}

// The panel object stays active while it fades out, so a running close already counts as not open.
bool MusicList::IsOpen() const { return list && list->activeSelf() && !closing_.IsRunning(); }

void MusicList::ActiveList() {
  if (!list) return;
  // A close still in progress would otherwise hide the panel again just after it was reopened.
  closing_.Stop();
  list->SetActive(true);
  if (Animator) {
    Animator->SetFloat("speed", 1);
    Animator->Play("open", -1, 0);
  }
  ClickMusicList(topitem.Get(), search ? search->gameObject() : nullptr);
  StartCoroutine(RefreshTitleLayout());
  lb::Ref<MusicList> self(this);
  // Registers Close rather than DisableList, so the back button also ends a search and calls
  // onClosed.
  BackPages::Open(list.Get(), [self] {
    if (self) self->Close();
  });
}

// Starts the selected song's preview, takes the page off the back list and plays the opening
// backwards. Without an animator the panel is hidden at once.
void MusicList::DisableList() {
  SetPlayClip();
  // Does no harm when the back button started this, since the page has then already been taken
  // off.
  if (list) BackPages::Closed(list.Get());
  if (!Animator) {
    if (list) list->SetActive(false);
    return;
  }
  // Run from its end at three times the speed, the 0.3 s clip takes about 0.1 s.
  Animator->SetFloat("speed", -3);
  Animator->Play("open", -1, 1);
  // Stops an earlier wait, so a second close does not leave two of them running.
  closing_.Stop();
  closing_ = StartCoroutine(HideWhenClosed());
}

lb::Routine MusicList::HideWhenClosed() {
  for (;;) {
    co_await lb::WaitForEndOfFrame{};
    // The panel has to stay active until the clip is back at its start, or the fade would be cut
    // off.
    if (!Animator || Animator->GetCurrentAnimatorStateInfo().normalizedTime <= 0) break;
  }
  if (list) list->SetActive(false);
}

// The search ends first, while the panel is still active. onClosed is called as soon as closing
// has begun, so with an animator the panel is still fading at that moment.
void MusicList::Close() {
  if (search && search->search) search->EndSearch();
  DisableList();
  LeaveMusicList(topitem.Get(), search ? search->gameObject() : nullptr);
  if (onClosed) onClosed();
}

void MusicList::ClickMusicList(lb::RectTransform* toppanel, lb::GameObject*) {
  // Both directions share one tween; the old one is stopped first so that two do not pull the bar
  // opposite ways.
  PanelTweener.Kill(false);
  if (!toppanel) return;
  // By default it waits 0.15 s and then slides for 0.1 s.
  PanelTweener = lb::DOAnchorPosX(toppanel, 0, animTime * 0.5f).SetDelay(delayTime * 3);
  StartCoroutine(RefreshTitleLayout());
}

float MusicList::LeaveMusicList(lb::RectTransform* toppanel, lb::GameObject*) {
  PanelTweener.Kill(false);
  if (toppanel) PanelTweener = lb::DOAnchorPosX(toppanel, -1 - GameManager::Instance()->ScreenWidth(), 0.1f).SetDelay(delayTime * 5);
  // Returns the bare delay step, 0.05 by default, not the 0.35 s the slide takes with its wait.
  return delayTime;
}

void MusicList::SetPlayClip() {
  GameManager* gm = GameManager::Instance();
  FlowServices* cat = Services();
  if (!cat) return;
  // With no clip chosen yet, the selected song's is loaded and kept as playingItem, so later calls
  // play it directly. A failed load leaves playingItem empty, and the next call tries again.
  if (!gm->playingItem) {
    cat->LoadClip(gm->backgroundPlaying, [cat](lb::AudioClipPtr clip) {
      GameManager::Instance()->playingItem = clip;
      cat->AudioPlay(clip, true);
    }, [] {});
    return;
  }
  cat->AudioPlay(gm->playingItem, true);
}

void MusicList::PlayaniBack() {
  if (!uiList) return;
  uiList->RefreshItem();
  // The rows are collected before CloseRenders, because the list's shown elements may not be the
  // same after it.
  std::vector<MusicUIItem*> rows;
  for (UIListElement* e : uiList->GetRendererElements())
    if (auto* row = dynamic_cast<MusicUIItem*>(e->Com.Get())) rows.push_back(row);
  uiList->CloseRenders();
  for (MusicUIItem* row : rows) row->PlayBack();
}
