/*
 * Lays out one row per catalogue song in a single column and slides the rows in from the left, one
 * after another. Start first gathers the rows at the parking parent, hidden and flattened to zero
 * width, then moves them into the scroll content in catalogue order with a tween each.
 */
#include "game/ui/music_content_hall.h"

#include "engine/tween/shortcuts.h"
#include "game/flow/game_manager.h"
#include "game/music/music_center.h"

void MusicContentHall::Start() {
  GameManager* gm = GameManager::Instance();
  MusicCenter* mc = gm && gm->musicCenter ? gm->musicCenter->Catalogue() : nullptr;
  if (!mc || !ScrollRect || !ScrollRect->content) return;
  lb::Transform* parking = empty_parent ? empty_parent.Get() : transform();
  AnimUIItems.clear();
  for (const auto& [id, info] : mc->MusicList) {
    MusicUIItem* row = nullptr;
    // A row the catalogue already holds is used again; one is made from the template just when
    // none is found.
    if (auto it = mc->MusicUiItems.find(id); it != mc->MusicUiItems.end())
      if (auto* go = dynamic_cast<lb::GameObject*>(it->second.Get())) row = go->GetComponent<MusicUIItem>();
    if (!row) {
      lb::GameObject* go = musicPre ? musicPre(parking) : nullptr;
      row = go ? go->GetComponent<MusicUIItem>() : nullptr;
      if (!row) continue;
      row->anim_count = 0;
      row->Init(info, "", nullptr, false);
      mc->MusicUiItems[id] = lb::Ref<lb::Object>(go);
    }
    lb::Transform* t = row->transform();
    t->SetParent(parking, false);
    t->SetLocalScale({0, 1, 1});
    lb::Vector3 p = t->localPosition();
    t->SetLocalPosition({p.x, p.y, 0});
    row->gameObject()->SetActive(false);
    AnimUIItems.emplace_back(row);
  }
  for (auto& tw : tweens) tw.Kill(false);
  tweens.clear();
  lb::RectTransform* content = ScrollRect->content.Get();
  int i = 0;
  for (auto& ref : AnimUIItems) {
    MusicUIItem* row = ref.Get();
    if (!row) continue;
    auto* rt = dynamic_cast<lb::RectTransform*>(row->transform());
    row->gameObject()->SetActive(true);
    rt->SetLocalScale({1, 1, 1});
    rt->SetParent(content, false);
    rt->SetSiblingIndex(i);
    const float fi = static_cast<float>(i);
    // With the default sizes row 0 sits at y -35 and row 2 at -175; three rows make the content
    // 245 high.
    rt->SetAnchoredPosition({litlen - 2 * rt->rect().width, -itemGap - itemHeight * fi});
    // Row 3 waits 0.15 s by default before it moves.
    tweens.push_back(lb::DOAnchorPosX(rt, -1, animTime).SetDelay(delayTime * fi));
    ++i;
  }
  content->SetSizeDelta({litlen, itemHeight * static_cast<float>(i) + itemGap});
  ScrollRect->SetVerticalNormalizedPosition(1);
}

void MusicContentHall::OnDestroy() {
  for (auto& tw : tweens) tw.Kill(false);
}
