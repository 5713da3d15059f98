#pragma once
// A quick switch between English and Chinese: the caption shows the current language, a
// press opens the two options, choosing one shows the game in it for this run (not stored).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "game/gameplay/view_slots.h"

class LanguageDropdown : public lb::Component {
public:
  std::vector<std::string> options{"English", "简体中文"};
  lb::Ref<TextSlot> captionText;
  lb::Ref<lb::GameObject> list;  // the open options
  std::vector<lb::Ref<lb::Image>> items;

  void Awake() override;
  void OnDestroy() override;
  void Show();
  void Hide();
  // Chooses by label: "English" or "简体中文"; any other label keeps the current language.
  void OnValueChanged(const std::string& label);
  void RefreshCaption();
};

// The drop-down under the parent at pos (canvas units from the parent's centre), closed.
LanguageDropdown* BuildLanguageDropdown(lb::Transform* parent, lb::Vector2 pos);
