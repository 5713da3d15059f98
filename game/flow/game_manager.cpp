/*
 * Takes a run from its first scene to a built catalogue and settles which song order the
 * installation uses. init prepares the country, cloud storage and services, then opens the loading
 * scene; BeginCheckNet goes through the network check, the song order, the stores and the
 * catalogue, in that order. The steps meet in stored keys: waits end when AALabel or music_list
 * appears, and rc_musiclist together with a key named after the app version marks an order as
 * settled, so later starts do not ask for it again.
 */
#include "game/flow/game_manager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/storage/persistent_data.h"
#include "engine/core/static_reset.h"
#include "game/billboard/my_tencent_cloud_tool.h"
#include "game/billboard/ranking_data_manager.h"
#include "game/flow/level_outcome.h"
#include "game/flow/loading_scene.h"
#include "game/flow/remote_music_list.h"
#include "game/look/language_manager.h"
#include "game/player/stored_keys.h"
#include "game/sdk/rl_ads_manager.h"
#include "game/sdk/tandri_sdk.h"

LevelOutcome LevelOutcome::last;
std::function<std::unique_ptr<FlowServices>()> GameManager::MakeServices;
// The services a run or a test handed in end with its engine.
static const bool kResetServicesAtShutdown = (lb::ResetAtShutdown([] { GameManager::MakeServices = nullptr; }), true);

namespace {

// code is compared with the mark of a remote answer, orderName is stored under rc_musiclist, and
// prefix goes before the list in the reported user property.
struct RegionCode {
  const char* code;
  const char* orderName;
  const char* prefix;
};
constexpr RegionCode kRegions[] = {
    {"TH", "vusk_list_th", "TH_"}, {"TR", "vusk_list_tr", "TR_"}, {"MX", "vusk_list_mx", "MX_"},
    {"BR", "vusk_list_br", "BR_"}, {"DE", "vusk_list_de", "DE_"}, {"VN", "vusk_list_vn", "VN_"},
    {"US", "vusk_list_us", "US_"}, {"IT", "vusk_list_it", "IT_"}, {"FR", "vusk_list_fr", "FR_"},
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void GameManager::init() {
  _userCountryId = UserCountryId();
  LanguageManager::Instance();
  tool = CloudStorageSettings::Load(lb::PersistentDataPath());
  // Looks the manager up on each call instead of capturing this; with no manager the country is
  // empty.
  RankingDataManager::DetectedCountry = [] { return GameManager::Instance() ? GameManager::Instance()->userCountry : std::string(); };
  MyTencentCloudTool::Instance()->Init({tool.appId, tool.secretId, tool.secretKey, tool.bucket, tool.region, tool.endpoint});
  if (!musicCenter && MakeServices) musicCenter = MakeServices();
  if (musicCenter) musicCenter->StartContentLabel();
  // The channel logs in at start, so its services (the cloud archive) are ready for any caller.
  Tandri::TandriSdk::Instance()->InitSdk(nullptr, nullptr);
  Tandri::TandriSdk::Instance()->Login(nullptr, nullptr);
  lb::SceneManager::LoadScene("LoadingHall");
}

// The detected region is left in userCountry. The returned id stays ALL, which here also means not
// detected, so each call reads the locale again.
CountryID GameManager::UserCountryId() {
  if (_userCountryId != CountryID::ALL) return _userCountryId;
  // The region part of the desktop locale ("en_US.UTF-8" gives "US").
  const char* env = std::getenv("LC_ALL");
  if (!env || !*env) env = std::getenv("LANG");
  std::string lang = env ? env : "";
  std::string code;
  // "pt_BR.UTF-8" has its underscore at 2, so the two characters from 3 give "BR"; a locale such
  // as "C" has none and leaves the code empty.
  if (auto us = lang.find('_'); us != std::string::npos) code = lang.substr(us + 1, 2);
  userCountry = Upper(code);
  _userCountryId = CountryID::ALL;
  lb::Log::Info("country:{0}", userCountry);
  return CountryID::ALL;
}

bool GameManager::SimpleCheckNet() const {
  return lb::Application::internetReachability() != lb::NetworkReachability::NotReachable;
}

lb::Routine GameManager::BeginCheckNet() {
  co_await lb::WaitForEndOfFrame{};
  LoadingScene* screen = LoadingScene::Instance;
  if (screen && screen->networkPopup) screen->networkPopup->SetActive(false);
  // Content served from this machine (the packaged default) needs no network to start.
  if (!SimpleCheckNet() && (!musicCenter || musicCenter->NeedsNetwork())) {
    if (screen && screen->networkPopup) screen->networkPopup->SetActive(true);
    co_return;
  }
  co_await lb::WaitUntil{[] { return Stored::HasKey("AALabel"); }};
  // Either key missing means asking: a new app version has no key of its own yet, so an update
  // asks again even when an order is stored.
  if (!Stored::HasKey("rc_musiclist") || !Stored::HasKey(lb::Application::version())) {
    GetRemoteInfo("music_list", [this](const std::string& v) { SetMusicList(v); }, [this] { SetMusicList(); });
  }
  co_await lb::WaitUntil{[] { return Stored::HasKey("music_list"); }};
  MakeStores();
  if (musicCenter) {
    bool built = false;
    musicCenter->RunCatalogueBuild([&built] { built = true; });
    co_await lb::WaitUntil{[&built] { return built; }};
  }
  if (LoadingScene::Instance) LoadingScene::Instance->LoadingSuccess();
}

void GameManager::MakeStores() {
  configCenter = std::make_unique<ConfigCenter>();
  playerCenter = std::make_unique<PlayerCenter>();
  // Asks for the ids at call time, because BeginCheckNet builds the catalogue only after the
  // stores.
  playerCenter->catalogueSongIds = [this] { return musicCenter ? musicCenter->SongIds() : std::vector<std::string>{}; };
  challengeManager = std::make_unique<ChallengeManager>();
}


// Each answer runs exactly one callback: success for a value, OnDefault otherwise. Both are called
// unchecked, so neither may be empty; the lambda owns them and can outlive this call.
void GameManager::GetRemoteInfo(const std::string& key, std::function<void(const std::string&)> success,
                                std::function<void()> OnDefault) {
  Tandri::TandriSdk::Instance()->RequestRemoteConfig(
      [key, success = std::move(success), OnDefault = std::move(OnDefault)](std::string t) {
        std::string value;
        switch (RemoteMusicList::Read(t, key, value)) {
          case RemoteMusicList::Answer::Empty:
            lb::Log::Info("IsNullOrWhitespace");
            OnDefault();
            return;
          case RemoteMusicList::Answer::NotAnObject:
            // A broken answer is no answer: the defaults keep the game going.
            lb::Log::Warning("remote configuration is not a JSON object; the defaults apply");
            OnDefault();
            return;
          case RemoteMusicList::Answer::Missing:
            lb::Log::Info("!hasRemote");
            OnDefault();
            return;
          case RemoteMusicList::Answer::Value: success(value); return;
        }
      },
      3.f);
}

// An answer is used only when it fits the AALabel: a mark from kRegions must equal the label, and
// any other mark needs "All"; otherwise the defaults decide. With mark and label "TH" and list
// "X", "TH_X" is reported, vusk_list_th is stored as the order's name and "X" as the list.
void GameManager::SetMusicList(const std::string& str) {
  const auto [mark, list] = RemoteMusicList::Parse(str);
  const std::string label = musicCenter ? musicCenter->AALabel() : "All";
  const RegionCode* region = nullptr;
  for (const RegionCode& r : kRegions)
    if (mark == r.code) region = &r;
  if (region) {
    if (mark != label) {
      SetMusicList();
    } else if (mark == "US" && UserLanguageIsSpanish()) {
      SpanishDefault();
    } else {
      RLAdsManager::Instance()->SetUserProp({"rc_musiclist", std::string(region->prefix) + list});
      rc_musiclist = region->orderName;
      Stored::SetString("music_list", list);
      Stored::SetString("rc_musiclist", region->orderName);
    }
  } else if (label != "All") {
    SetMusicList();
  } else {
    RLAdsManager::Instance()->SetUserProp({"rc_musiclist", "firebase_" + list});
    rc_musiclist = "vusk_list_firebase";
    Stored::SetString("rc_musiclist", "vusk_list_firebase");
    Stored::SetString("music_list", list);
  }
  // Notes that this app version has had its answer. Under "All" this holds even after a mismatch,
  // but BeginCheckNet still asks again while rc_musiclist is not stored.
  if (label == "All" || label == mark) Stored::SetInt(lb::Application::version(), 1);
}

void GameManager::SetMusicList() {
  // An order settled earlier wins over the defaults, so a request without a usable answer after an
  // update leaves it alone.
  if (Stored::HasKey("rc_musiclist")) return;
  const std::string label = musicCenter ? musicCenter->AALabel() : "All";
  // Only the member is set here, not the stored key, so the default stays provisional and the next
  // start asks again. "TH" gives vusk_list_default_th.
  rc_musiclist = label == "All" ? "vusk_list_default" : "vusk_list_default_" + Lower(label);
  if (label != "All") {
    if (label != "US" || !UserLanguageIsSpanish()) {
      std::string order = musicCenter ? musicCenter->LabelOrder(label) : std::string();
      Stored::SetString("music_list", order);
      RLAdsManager::Instance()->SetUserProp({"rc_musiclist", "default" + Upper(label) + "_" + order});
      Stored::SetInt(lb::Application::version(), 1);
    } else {
      SpanishDefault();
    }
    return;
  }
  Stored::SetString("music_list", kBuiltInOrder);
  RLAdsManager::Instance()->SetUserProp({"rc_musiclist", std::string("default_") + kBuiltInOrder});
}

// Gives Spanish speakers under the US label the MX order. Unlike the other defaults it stores
// rc_musiclist, so later SetMusicList() calls return at once and keep it.
void GameManager::SpanishDefault() {
  rc_musiclist = "vusk_list_defaultMX";
  Stored::SetString("rc_musiclist", "vusk_list_defaultMX");
  std::string order = musicCenter ? musicCenter->LabelOrder("MX") : std::string();
  Stored::SetString("music_list", order);
  RLAdsManager::Instance()->SetUserProp({"rc_musiclist", "defaultMX_" + order});
}

bool GameManager::UserLanguageIsSpanish() const {
  LanguageManager* lm = LanguageManager::Instance();
  return lm && lm->GetUserLanguageType() == LanguageManager::EnumLanguageType::Spanish;
}

void GameManager::UploadScores() { RankingDataManager::Instance()->Upload(); }

void GameManager::OnApplicationPause(bool paused) {
  // configCenter is null until MakeStores has run, so an early pause uploads nothing, and neither
  // does a new player's.
  if (paused && configCenter && !configCenter->IsNewPlayer()) UploadScores();
}

void GameManager::OnDestroy() {
  // Reverse order of MakeStores, with the services last: playerCenter holds a callback that reads
  // musicCenter.
  challengeManager.reset();
  playerCenter.reset();
  configCenter.reset();
  musicCenter.reset();
}
