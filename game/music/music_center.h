#pragma once
// The song catalogue: the content label of the installation, the songs in catalogue order
// with their player records, the per-song asset descriptors and loaders, the song groups,
// the next-song selector, and the release of song audio no longer in use.
// The names kept from the design (and the Chinese ones) are glossed in game/NAMES.md.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/music/asset_info.h"
#include "game/music/clip_loader.h"
#include "game/music/cover_loader.h"
#include "game/music/music_info.h"
#include "game/music/music_json_loader.h"
#include "game/music/next_song_selector.h"
#include "game/music/ordered_map.h"

// What the catalogue needs from the root game object and the other stores. The root object
// sets these before it makes the catalogue; unset ones mean "nothing there".
struct MusicCenterHooks {
  lb::Component* host = nullptr;                     // routines run on it
  std::function<std::string()> countryIdName;        // name of the root object's country identifier
  std::function<std::string()> userCountry;          // the player's country code
  std::function<void(const std::string&)> setNewPlayerMusic;
  std::function<void()> clearPoint;                  // the player store's day rollover
  // The level's and the results screen's next songs, and the results screen's kept clip.
  std::function<bool(const std::string& id)> isUseElsewhere;
};

class MusicCenter {
public:
  static inline MusicCenterHooks Hooks;
  static constexpr float RELEASE_TIME = 10.f;

  MusicCenter();
  ~MusicCenter();
  MusicCenter(const MusicCenter&) = delete;
  MusicCenter& operator=(const MusicCenter&) = delete;

  // The packaged song table of the player's country.
  static std::string SongLibUrl();

  lb::Routine InitLoadingInfo();
  // Songs the player imported since the catalogue was built join it now, with their assets'
  // descriptors and groups; answers their ids.
  std::vector<std::string> AddImportedSongs();
  void PrepareList();
  nlohmann::ordered_json EmptyDictionary() const;
  void OpenSmartRelease();
  bool IsUse(const MusicInfo& info) const;
  void SetUseTime(const std::string& id, float time);
  // The admitted song, or null.
  MusicInfoPtr Find(const std::string& id) const;

  std::unique_ptr<::ClipLoader> ClipLoader;
  std::unique_ptr<::CoverLoader> CoverLoader;
  std::unique_ptr<::MusicJsonLoader> MusicJsonLoader;
  std::string AALabel;
  OrderedMap<MusicInfoPtr> MusicList;
  std::vector<MusicInfoPtr> MusicInfos;
  std::vector<MusicInfoPtr> infos;
  std::vector<std::string> _searchMusicInfoList;
  OrderedMap<std::vector<MusicInfoPtr>> infoList;
  std::unordered_map<std::string, lb::Ref<lb::Object>> MusicUiItems;
  OrderedMap<std::shared_ptr<CoverInfo>> _covers;
  OrderedMap<std::shared_ptr<MusicClipInfo>> _clipInfos;
  OrderedMap<std::shared_ptr<MusicJsonInfo>> _jsonInfos;
  std::unique_ptr<::NextSongSelector> NextSongSelector;
  std::unordered_map<std::string, float> _clipUseTimeDictionary;
  std::vector<std::shared_ptr<MusicClipInfo>> relese_clipInfos;
  float AUTO_CHECK_DELAY = 60.f;
  // Why the last build found no song table (names the file); empty when it read one.
  std::string tableProblem;
  std::string NewPlayerMusic;

private:
  void SetAALabel();
  void ProbeLabel(size_t row);
  void Admit(const MusicInfoPtr& info, int32_t order);
  std::vector<std::string> AdmitNewMySongs();
  void ApplyStoredOrder(const std::string& order);
  void ReleaseUnused();
  lb::Routine ReleaseLoop();

  lb::RoutineHandle release_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
