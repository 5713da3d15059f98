#pragma once
// The country picker and the avatar picker, shared by the profile screen and the ranking
// screen's own row. Each is a recycling list over its own overlay; a choice goes to both
// screens' editors and closes the picker.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/static_reset.h"
#include "game/gameplay/view_slots.h"
#include "game/ui/ui_component.h"

class UIList;

// A country (its flag and name, keyed by its code) or a one-letter group title.
class CountryUnit : public UIComponent {
public:
  std::string id;
  lb::Ref<SpriteSlot> flag;
  lb::Ref<TextSlot> countryName, letter;
  lb::Ref<lb::GameObject> body, title;

  void Init(const std::string& code);
  void AlphabetTitle(const std::string& id);
  // A title does nothing; a country is chosen.
  void OnPress();
};

class CountryList : public lb::Component {
public:
  static inline lb::InstancePtr<CountryList> Instance;

  std::vector<std::string> countryName;  // titles (one letter) and codes, in order
  lb::Ref<UIList> uiList;
  RowTemplate unitPrefab;
  std::vector<lb::Ref<TextSlot>> letters;  // the jump buttons 'A'..'Z'

  void Awake() override;
  void OnDestroy() override;
  // Builds the list from empty and binds the list view to it.
  void InitCountryList();
  // The codes of every flag in the flag folder, in name order.
  static std::vector<std::string> FlagCodes();
};

// One song cover to wear as the avatar.
class AvatarUnit : public UIComponent {
public:
  std::string id;
  lb::Ref<SpriteSlot> cover;
  lb::Ref<TextSlot> title;  // the song's title under its cover
  lb::Ref<lb::GameObject> chosenMark;

  void Init(const std::string& songId);
  void OnPress();
};

class AvatarList : public lb::Component {
public:
  static inline lb::InstancePtr<AvatarList> Instance;

  std::vector<std::string> avatarId;
  lb::Ref<UIList> uiList;
  RowTemplate unitPrefab;

  void Awake() override;
  void OnDestroy() override;
  void InitAvatarList();
  // Every song of the catalogue's searchable list, in that order; also the player's count
  // of unlocked songs.
  static std::vector<std::string> SearchableSongs();
};

namespace profile_pickers {
// The pickers over every other screen, built on first use, their lists built afresh.
CountryList* OpenCountryPicker();
AvatarList* OpenAvatarPicker();
void CloseCountryPicker();
void CloseAvatarPicker();
// A choice: the ranking screen's own row and the profile screen both take it.
void ChooseCountry(const std::string& id);
void ChooseAvatar(const std::string& id);
// A song's cover into a picture, through the catalogue's cover loader.
void ShowCover(const std::string& songId, SpriteSlot* into);
}  // namespace profile_pickers
