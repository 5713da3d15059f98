#pragma once
// A text shown by key: written in the player's language and rewritten whenever the
// language changes.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/text.h"
#include "game/gameplay/view_slots.h"

class SetTextStr : public lb::Component {
public:
  std::string Key;
  // Values for the text's "{0}", "{1}" ... places (a song's title, a count), if it has any.
  std::vector<std::string> Args;
  lb::Ref<lb::Text> m_Content;
  // The label's text slot, when it has one (it forwards to the drawn text).
  lb::Ref<TextSlot> m_Content_3D;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void SettingKey(const std::string& key);
  void GetValueToKey();

private:
  void Write();
  std::string shown_;  // the text this component wrote last
};

// Gives the object's label the key (adding the component once) and returns it.
SetTextStr* SetKeyedText(lb::GameObject* go, const std::string& key, std::vector<std::string> args = {});
