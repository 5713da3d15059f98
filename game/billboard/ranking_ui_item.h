#pragma once
// One row of the ranking screen, and the player's own row below the list ("PersonalInfoUnit"),
// which also holds the editors of name, country and avatar.
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "game/billboard/ranking_info.h"
#include "game/gameplay/view_slots.h"
#include "game/ui/ui_component.h"
#include "game/core/asset_names.h"

class RankingUIItem : public UIComponent {
public:
  static constexpr const char* kMedalSprite = asset_names::kMedalPrefix;
  static constexpr const char* kFlagSprite = asset_names::kFlagFolder;
  static constexpr const char* kFallbackFlag = "Aearth";

  RankingInfo info;
  lb::Ref<Tinted> bgImg;        // background colour
  lb::Ref<SpriteSlot> bgTex;    // medal of the first three places
  lb::Ref<Tinted> gradint;      // gradient tint
  lb::Ref<SpriteSlot> avatar;
  lb::Ref<SpriteSlot> country;  // flag
  lb::Ref<TextSlot> username, score, rankingText;
  lb::Ref<lb::GameObject> countryBtn, avatarBtn;
  lb::Ref<lb::GameObject> top1Effect;
  lb::Tween anima;
  float animTime = 0.6f;   // the slide takes animTime x 0.5 s
  float delayTime = 0.06f;  // and waits delayTime x k
  float posx = 1100;        // anchored x the slide starts from
  lb::Ref<lb::GameObject> forAvatar, forCountry, forUserName;  // first-edit hints
  std::string color1, color2;

  // The avatar's picture for a song id (the screen points this at the song covers).
  static std::function<void(const std::string& songId, lb::Ref<SpriteSlot> into)> LoadAvatar;
  // The pickers of the profile (set by the profile screens); null: the button does nothing more.
  static std::function<void(RankingUIItem*)> OpenCountryPicker, OpenAvatarPicker;
  // Told after an avatar edit, so the profile screen shows it too.
  static std::function<void()> AvatarChanged;

  void Init(const RankingInfo& entry);
  void SelfInit(const RankingInfo& entry);
  void Play(int k);

  // The own row's buttons and editors.
  void OnCountryButton();
  void OnAvatarButton();
  void EditName(const std::string& input);
  void EditCountry(const std::string& id);
  void EditAvatar(const std::string& id);

  // Background, gradient and medal of a place.
  struct RankLook {
    const char* background;
    const char* gradient;
    bool medal;
  };
  static RankLook LookOf(int ranking);
  static lb::Color ParseColor(const std::string& hex);

private:
  void ShowCommon(const RankingInfo& entry);
  void ShowAgain();
};
