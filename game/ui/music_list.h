#pragma once
// The song hall: a panel over the home screen with the catalogue's songs in tabs (one per
// state group, "All" first), each tab remembering where it was scrolled, a search box, and
// the looping preview of the song last tapped once the panel closes.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/static_reset.h"
#include "engine/render/animation.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "game/music/music_info.h"
#include "game/music/ordered_map.h"
#include "game/ui/ui_list.h"

class SearchList;

class MusicList : public lb::Component {
public:
  static inline lb::InstancePtr<MusicList> musicList;
  // Preview clips by song id, kept for the run (the start-up screen's clips come in first).
  static inline std::map<std::string, lb::AudioClipPtr> music;

  lb::Ref<lb::GameObject> list;  // the panel
  RowTemplate unitPrefab;
  lb::Ref<lb::GameObject> fewcoin;
  lb::Ref<lb::Animator> Animator;
  lb::Ref<lb::Text> AllsongText;
  lb::Ref<lb::RectTransform> canvas;
  lb::Ref<lb::RectTransform> topitem;
  lb::Ref<SearchList> search;

  std::string listType = "All";
  OrderedMap<std::vector<MusicInfoPtr>> infoLists;
  std::vector<MusicInfoPtr> infos;
  std::map<std::string, float> contentPos;
  lb::Ref<UIList> uiList;
  bool Allsong = true;
  float animTime = 0.2f, delayTime = 0.05f, localspeed = 2;
  lb::Tween PanelTweener;
  // Told when the panel's return control (or the back button) has closed it.
  std::function<void()> onClosed;

  // The panel under `parent` (the home screen), hidden until the menu opens it.
  static MusicList* Build(lb::Transform* parent);

  void CreateItem(const std::string& type);
  void ActiveList();
  void DisableList();
  void ClickMusicList(lb::RectTransform* toppanel, lb::GameObject* searchInputfield);
  float LeaveMusicList(lb::RectTransform* toppanel, lb::GameObject* searchInputfield);
  void SetPlayClip();
  void PlayaniBack();
  void OnInit(int index, UIComponent* com);
  // The panel's return control (and the back button): close it and give the home screen back.
  void Close();
  bool IsOpen() const;

  void Start() override;
  void OnDestroy() override;

private:
  lb::Routine RefreshTitleLayout();
  lb::Routine HideWhenClosed();
  lb::RoutineHandle closing_;
};

// A masked scroll view of song rows at `pos` (from the parent's centre) and its recycling list.
UIList* BuildSongScroll(const char* name, lb::Transform* parent, lb::Vector2 pos, lb::Vector2 size);
// Starts every shown song row's entrance, the first shown row first.
void PlayEntrances(UIList* list);
