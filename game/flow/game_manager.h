#pragma once
// The root game object: lives for the whole run, owns the long-lived stores, settles the
// installation's song order and runs the start-up checks.
// The names kept from the design (and the Chinese ones) are glossed in game/NAMES.md.
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/routine.h"
#include "game/core/mono_singleton.h"
#include "game/economy/challenge_manager.h"
#include "game/flow/cloud_settings.h"
#include "game/flow/flow_services.h"
#include "game/player/config_center.h"
#include "game/player/player_center.h"

enum class CountryID { ALL = 0 };

class GameManager : public MonoSingleton<GameManager> {
public:
  // Hands the catalogue, loaders and sound manager to the root object before init (the
  // game's wiring sets the real one; tests their own).
  static std::function<std::unique_ptr<FlowServices>()> MakeServices;
  static constexpr const char* kBuiltInOrder =
      "EN108,EN092,EN076,EN078,EN082,EN083,EN084,EN085,EN086,EN081,EN087,EN088,EN089,EN090,PI010,MX006,EN079,VN007,EN037,"
      "PI001,JA001,BR009,EN013,VN005,EN077,PI006,VN008,PI008,PI014,BR008,EN121,EN122,EN123,EN124,EN125,EN126,EN127,EN128,"
      "EN129,EN130";

  CountryID _userCountryId = CountryID::ALL;
  std::string userCountry;
  std::string newPlayerMusicName = "EN001";
  std::string rc_musiclist;
  lb::AudioClipPtr playingItem;
  std::string backgroundPlaying;
  lb::AudioClipPtr NextAudioClip;
  std::unique_ptr<FlowServices> musicCenter;
  std::unique_ptr<ConfigCenter> configCenter;
  std::unique_ptr<PlayerCenter> playerCenter;
  std::unique_ptr<ChallengeManager> challengeManager;
  CloudStorageSettings tool;
  float screenwidth = 1080, screenHeight = 1920;
  bool downloadRankingList = false;

  const std::string& NewPlayerMusic() const { return newPlayerMusicName; }
  void SetNewPlayerMusic(std::string id) { newPlayerMusicName = std::move(id); }
  float ScreenWidth() const { return screenwidth; }
  void SetScreenWidth(float w) { screenwidth = w; }
  float ScreenHeight() const { return screenHeight; }
  void SetScreenHeight(float h) { screenHeight = h; }

  void init();
  CountryID UserCountryId();
  bool SimpleCheckNet() const;
  // The start-up routine, run on the loading screen.
  lb::Routine BeginCheckNet();
  // The level loading screen's network check; true when loading was started.
  bool BeginCheckNetInLoadingMusic();
  void GetRemoteInfo(const std::string& key, std::function<void(const std::string&)> success, std::function<void()> OnDefault);
  void SetMusicList(const std::string& str);
  void SetMusicList();

  // The player's record to the leaderboard store (after each results screen and on pause),
  // when the ranking data manager's upload gate allows.
  void UploadScores();
  // The player's language is Spanish (the language manager's answer).
  bool UserLanguageIsSpanish() const;

  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

private:
  void SpanishDefault();
  void MakeStores();
};
