#pragma once
// A plain column of every song's row (no recycling), for scenes that show the whole
// catalogue at once; rows are made once per run and kept by the catalogue.
#include <vector>

#include "engine/core/component.h"
#include "engine/tween/tween.h"
#include "engine/ui/scroll_rect.h"
#include "game/ui/music_ui_item.h"

class MusicContentHall : public lb::Component {
public:
  RowTemplate musicPre;
  lb::Ref<lb::Transform> empty_parent;
  std::vector<lb::Ref<MusicUIItem>> AnimUIItems;
  lb::Ref<lb::ScrollRect> ScrollRect;
  float litlen = 980, animTime = 0.2f, delayTime = 0.05f, itemHeight = 70, itemGap = 35;
  std::vector<lb::Tween> tweens;

  void Start() override;
  void OnDestroy() override;
};
