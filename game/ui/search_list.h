#pragma once
// The song hall's search box: pressing it opens a result list over the song list, typing
// lists the catalogue's songs whose title or artist contains the text (case ignored), and
// the cancel button closes it back to the tab it came from.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/input/event_system.h"
#include "engine/tween/tween.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/music/music_info.h"
#include "game/ui/ui_list.h"

class SearchList : public lb::Component, public lb::IPointerClickHandler {
public:
  lb::Ref<lb::GameObject> searchResultPanel, mainList, Navigation, cancelBtn, returnBtn;
  lb::Ref<lb::Text> text;  // the nothing-found hint
  lb::Ref<UIList> uiList;
  bool search = false;
  std::vector<MusicInfoPtr> infos;
  float xvalue = 0;

  void StartSearch();
  void Searching();
  void EndSearch();

  void Start() override;
  // A press on the box opens the search (the field itself takes the focus on the same tap).
  void OnPointerClick(lb::PointerEventData& e) override;

private:
  lb::InputField* Field() const;
  void Bind();
  lb::Tween size_;
};
