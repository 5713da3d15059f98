#pragma once
// A song row of the song hall (and of the results screen): cover with a preview button,
// title, artist, difficulty in its colour, the player's stars, the state badge and the play
// button that starts the song through the level loading screen.
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/gameplay/view_slots.h"
#include "game/music/music_info.h"
#include "game/ui/ui_component.h"

class MusicUIItem : public UIComponent {
public:
  MusicInfoPtr _info;
  const MusicInfoPtr& MusicInfo() const { return _info; }

  lb::Ref<lb::GameObject> beforeunlock, afterunlock;
  lb::Ref<lb::Button> btnplay;
  lb::Ref<SpriteSlot> albumIcon;
  lb::Ref<lb::GameObject> Playing;      // child of the cover: the preview indicator
  lb::Ref<lb::Text> PlayingText;        // its child "Text": the loading text
  lb::Ref<lb::GameObject> playEffect;
  lb::Ref<lb::Image> playingEffectImg;  // the glow while the row's song plays
  lb::Ref<lb::Text> musicName, singerName, beforeDifficulty, afterDifficulty;
  lb::Ref<lb::GameObject> classicTexture;
  lb::Ref<SpriteSlot> Addtional;        // the state badge
  lb::Ref<lb::Text> AddtionalText;
  lb::Ref<lb::GameObject> underborderline;
  lb::Ref<SpriteSlot> Star[3];
  lb::Ref<lb::Button> Playbtn;
  lb::Ref<lb::GameObject> fewcoin;

  lb::Color easyColor{0.35f, 1.f, 0.6f, 1}, normalColor{0.3f, 0.8f, 1.f, 1}, hardColor{1.f, 0.6f, 0.25f, 1},
      crazyColor{1.f, 0.3f, 0.45f, 1};
  // The language key shown by both difficulty texts ("Easy", "Normal", "Hard", "Crazy").
  std::string difficultyKey;

  int anim_count = 0;
  float animTime = 0.5f, delayTime = 0.05f, posx = 0;
  lb::Tween anima;
  bool firstTimeInit = true;
  bool playingEffectOn = false;
  std::string tex;  // the id of the cover texture received

  // The row objects, as the song hall and the results screen use them (the row template).
  static lb::GameObject* Create(lb::Transform* parent);

  void Init(const MusicInfoPtr& info, const std::string& sceneName, lb::GameObject* fewCoin = nullptr, bool underline = false);
  void StatusCheck(const MusicInfoPtr& info, const std::string& sceneName);
  void SetCover(const std::string& textureName);
  lb::Routine ClickPlay();
  void SetClip(lb::AudioClipPtr clip);
  void MusicPlayClick(const std::string& sceneName);
  void Play_2(int count);
  void Play();
  void PlayBack();
  void UIDestroy();
  void SetPlayingEffectImg(bool on);

  void Update() override;
  void OnDestroy() override;

private:
  lb::RectTransform* Rect() const;
  std::string sceneName_;
  bool glowKnown_ = false;
  lb::Tween glow_;
};
