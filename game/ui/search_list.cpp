/*
 * Runs the search box as a mode that covers the song list, with search as its flag. StartSearch
 * hides the normal parts, widens the box and binds an empty result list. Edits to the text run
 * Searching, which refills infos and calls Bind to draw the rows again. EndSearch, also handed to
 * BackPages as the closing action, clears the flag first, narrows the box and brings the hidden
 * parts back when that ends.
 */
#include "game/ui/search_list.h"

#include "engine/tween/shortcuts.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_flow.h"
#include "game/music/music_center.h"
#include "game/sdk/rl_ads_manager.h"
#include "game/ui/back_pages.h"
#include "game/ui/hall_style.h"
#include "game/ui/music_list.h"
#include "game/ui/music_ui_item.h"
#include "game/core/asset_names.h"

namespace {

void Show(const lb::Ref<lb::GameObject>& go, bool on) { hall_style::Show(go.Get(), on); }

// The level's coin and star totals on the home screen.
lb::GameObject* Totals() {
  LevelFlow* flow = LevelFlow::Instance;
  return flow && flow->CoinStarGroup ? flow->CoinStarGroup->gameObject() : nullptr;
}

}  // namespace

lb::InputField* SearchList::Field() const { return GetComponent<lb::InputField>(); }

void SearchList::Start() {
  if (auto* rt = dynamic_cast<lb::RectTransform*>(transform())) xvalue = rt->anchoredPosition().x;
  lb::InputField* f = Field();
  if (!f) return;
  lb::Ref<SearchList> self(this);
  f->onValueChanged.AddListener([self](const std::string&) {
    // Text changes count just while the search is open.
    if (self && self->search) self->Searching();
  });
}

void SearchList::OnPointerClick(lb::PointerEventData&) { StartSearch(); }

// Draws infos as song rows, using the song hall's row template and its fewcoin object. Without a
// result list or a song hall it does nothing.
void SearchList::Bind() {
  UIList* ul = uiList.Get();
  MusicList* ml = MusicList::musicList;
  if (!ul || !ml) return;
  lb::Ref<SearchList> self(this);
  lb::Ref<lb::GameObject> few = ml->fewcoin;
  ul->BindItemsRenderHandle<MusicUIItem>([self, few](int i, UIComponent* c) {
    // The callback reads infos when a row is rendered, not when it is bound, so the index is
    // checked against the present size.
    if (!self || i < 0 || i >= static_cast<int>(self->infos.size())) return;
    if (auto* row = dynamic_cast<MusicUIItem*>(c))
      row->Init(self->infos[static_cast<size_t>(i)], "搜索", few.Get(), i == static_cast<int>(self->infos.size()) - 1);
  }, ml->unitPrefab, static_cast<int>(infos.size()));
  ul->RefreshItem();
  PlayEntrances(ul);
}

void SearchList::StartSearch() {
  if (lb::InputField* f = Field()) {
    // Set without notifying, so clearing the box does not run Searching.
    f->SetTextWithoutNotify("");
    f->ActivateInputField();
  }
  // A press while the search is open just empties and focuses the box; the steps below must not
  // run twice.
  if (search) return;
  RLAdsManager::Instance()->DotEvent("UE", "view_show", "搜索");
  GameManager* gm = GameManager::Instance();
  if (gm && gm->musicCenter) gm->musicCenter->PlayOneShot(asset_names::kSoundSmallSwitch, 0.5f);
  search = true;
  Show(mainList, false);
  Show(returnBtn, false);
  if (MusicList* ml = MusicList::musicList; ml && ml->uiList) ml->uiList->CloseRenders();
  Show(searchResultPanel, true);
  if (text) text->gameObject()->SetActive(true);
  size_.Kill(false);
  if (auto* rt = dynamic_cast<lb::RectTransform*>(transform())) {
    lb::Ref<lb::GameObject> cancel = cancelBtn;
    // The cancel button appears once the box has reached its full width. The button is captured by
    // itself, so this step does not need the search box to be alive.
    size_ = lb::DOSizeDelta(rt, {540, 75}, 0.3f).SetEase(lb::Ease::Linear).OnComplete([cancel] { Show(cancel, true); });
  }
  Show(Navigation, false);
  if (lb::GameObject* totals = Totals()) totals->SetActive(false);
  infos.clear();
  Bind();
  lb::Ref<SearchList> self(this);
  BackPages::Open(searchResultPanel.Get(), [self] {
    if (self) self->EndSearch();
  });
}

void SearchList::Searching() {
  lb::InputField* f = Field();
  const std::string typed = hall_style::Trim(f ? f->text() : "");
  infos.clear();
  if (typed.empty()) {
    // Nothing to look for: an empty list rather than the last results.
    Bind();
    return;
  }
  GameManager* gm = GameManager::Instance();
  // With no catalogue the loop is skipped and the search ends with no matches, which shows the
  // hint.
  if (MusicCenter* mc = gm && gm->musicCenter ? gm->musicCenter->Catalogue() : nullptr)
    for (const auto& [id, info] : mc->MusicList)
      if (info->Contain(typed)) infos.push_back(info);
  if (text) text->gameObject()->SetActive(infos.empty());
  Bind();
}

void SearchList::EndSearch() {
  // Cleared before anything else, because the text listener and the completion step below both
  // test it.
  search = false;
  if (uiList) uiList->CloseRenders();
  if (lb::InputField* f = Field()) {
    f->SetTextWithoutNotify("");
    f->DeactivateInputField();
  }
  BackPages::Closed(searchResultPanel.Get());
  size_.Kill(false);
  if (auto* rt = dynamic_cast<lb::RectTransform*>(transform())) {
    lb::Ref<SearchList> self(this);
    size_ = lb::DOSizeDelta(rt, {180, 75}, 0.3f).SetEase(lb::Ease::Linear).OnComplete([self] {
      // If a search was opened again meanwhile, the normal parts have to stay hidden.
      if (!self || self->search) return;
      Show(self->mainList, true);
      if (lb::GameObject* totals = Totals()) totals->SetActive(true);
      Show(self->Navigation, true);
      Show(self->returnBtn, true);
    });
  }
  Show(searchResultPanel, false);
  Show(cancelBtn, false);
  // Has the song hall build its rows again, since StartSearch closed them.
  if (MusicList* ml = MusicList::musicList) ml->CreateItem("");
}
