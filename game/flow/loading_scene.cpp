/*
 * Drives the start-up screen from its first frame to the change to "MainGame". Start launches the
 * GameManager's network check, and LoadingSuccess later moves the bar and runs LoadSong, which
 * picks a song and asks for its clip, then its beat map. The callbacks fill music and json, and
 * those two being non-empty is the signal the rest works by: CheckClip and CheckJson ask again
 * while one is empty, and Update finishes the bar and changes scene once both are filled. Failures
 * go to watch_, which shows the panel and can end an unattended run.
 */
#include "game/flow/loading_scene.h"

#include <cmath>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/tween/shortcuts.h"
#include "game/billboard/ranking_data_manager.h"
#include "game/flow/game_manager.h"
#include "game/look/language_manager.h"
#include "game/player/stored_keys.h"
#include "game/sdk/rl_ads_manager.h"


namespace {
void Event(const char* value) { RLAdsManager::Instance()->DotEvent("startAPP_loading", "view_state", value); }
void MusicFail() {
  Event("错误原因：error_musicFail");
  Event("加载错误");
}
void JsonFail() {
  Event("错误原因：error_JsonFail");
  Event("加载错误");
}
}  // namespace

void LoadingScene::Awake() { Instance = this; }

void LoadingScene::OnDestroy() {
  // Sends the time to one decimal: 3.46 s becomes 34.6, rounds to 35 and is sent as 3.5.
  RLAdsManager::Instance()->DotEvent("startAPP_loading", "loading_time", std::round(loadingTime * 10.f) / 10.f);
  if (Instance == this) Instance = nullptr;
}

void LoadingScene::Start() {
  loadingTime = 0;
  // The give-up limit in Update is measured from here on the unscaled clock, so a changed time
  // scale does not stretch it.
  startedAt_ = lb::Time::unscaledTimeAsDouble();
  Event("首帧");
  SetBarWidth(kStartWidth);
  if (ProgressText) ProgressText->SetText(LanguageManager::LoadingPercent(0));
  StartCoroutine(GameManager::Instance()->BeginCheckNet());
}

void LoadingScene::Retry() {
  // Before LoadSong has run there is no song to ask for, so the whole network check starts again.
  if (!songStarted_) {
    StartCoroutine(GameManager::Instance()->BeginCheckNet());
    return;
  }
  ShowNoNetworkPanel(networkPopup.Get(), false);
  // The next automatic wait is 0.5 s again. A CheckClip or CheckJson already waiting still
  // finishes the longer wait it took earlier.
  clipBackoff_.Reset();
  jsonBackoff_.Reset();
  if (music.empty()) LoadClipOnce(nullptr);
  if (json.empty()) LoadJsonOnce(nullptr);
}

// Falls back to the identifier when the catalogue has no entry. That is empty until LoadSong has
// chosen a song, and SongLoadWatch::Failed then uses its wording without a title.
std::string LoadingScene::SongTitle() const {
  GameManager* gm = GameManager::Instance();
  const FlowSong* song = gm && gm->musicCenter ? gm->musicCenter->Find(musicId) : nullptr;
  return song ? song->musicName : musicId;
}

void LoadingScene::Failed() { watch_.Failed(networkPopup.Get(), SongTitle()); }

float LoadingScene::BarWidth() const { return width_; }

void LoadingScene::SetBarWidth(float w) {
  width_ = w;
  if (progressTs) progressTs->SetSizeDelta({w, progressTs->sizeDelta().y});
}

std::string LoadingScene::ProgressLabel(float width) {
  // Rounding the fraction to two places is rounding the percentage to a whole number.
  double p = std::round((width - kStartWidth) / (kFullWidth - kStartWidth) * 100.0);
  return LanguageManager::LoadingPercent(p);
}

void LoadingScene::RefreshText() {
  if (ProgressText) ProgressText->SetText(ProgressLabel(width_));
}

void LoadingScene::LoadingSuccess() {
  // Ends any earlier tween, so that only one at a time writes the bar width.
  tw.Kill();
  tw = lb::DOValue(this, [this] { return width_; }, [this](float w) { SetBarWidth(w); }, kSongWidth, 0.1f)
           .SetEase(lb::Ease::Linear)
           .OnUpdate([this] { RefreshText(); });
  StartCoroutine(LoadSong());
}

void LoadingScene::LoadClipOnce(bool* done) {
  // The request can outlast the scene, so the callbacks hold a Ref and test it first. done is
  // written only after that test, because it may point into LoadSong's frame; it is null for
  // retries, where nobody waits.
  lb::Ref<LoadingScene> self(this);
  GameManager::Instance()->musicCenter->LoadClip(
      musicId,
      [self, done](lb::AudioClipPtr clip) {
        if (!self) return;
        self->SetClip(std::move(clip));
        if (done) *done = true;
      },
      [self, done] {
        if (!self) return;
        MusicFail();
        self->Failed();
        // A failure also counts as done: LoadSong must move on, and CheckClip takes over the
        // retries.
        if (done) *done = true;
      });
}

void LoadingScene::LoadJsonOnce(bool* done) {
  lb::Ref<LoadingScene> self(this);
  GameManager::Instance()->musicCenter->LoadJson(
      musicId,
      [self, done](const std::string& t) {
        if (!self) return;
        self->SetJson(t);
        if (done) *done = true;
      },
      [self, done] {
        if (!self) return;
        // Leaves json empty, which is what makes CheckJson and Retry ask again.
        self->json.clear();
        JsonFail();
        self->Failed();
        if (done) *done = true;
      });
}

lb::Routine LoadingScene::LoadSong() {
  GameManager* gm = GameManager::Instance();
  FlowServices* catalogue = gm->musicCenter.get();
  // Set before the first wait: from here Retry reloads assets instead of repeating the network
  // check, and Update's start-up limit no longer applies.
  songStarted_ = true;
  musicId = Stored::GetString("SelectedMusic", gm->NewPlayerMusic());
  // A stored song without both a clip and a beat map could never finish loading, so the new
  // player's song replaces it, in the store as well.
  if (!catalogue->HasClipAndJson(musicId)) {
    musicId = gm->NewPlayerMusic();
    Stored::SetString("SelectedMusic", musicId);
  }
  // The flags live in the routine's frame, which outlives both requests it waits for.
  bool clipDone = false, jsonDone = false;
  LoadClipOnce(&clipDone);
  co_await lb::WaitUntil{[&clipDone] { return clipDone; }};
  LoadJsonOnce(&jsonDone);
  co_await lb::WaitUntil{[&jsonDone] { return jsonDone; }};
  // Both routines end at once when their asset has already arrived.
  StartCoroutine(CheckClip());
  StartCoroutine(CheckJson());
  // Players who are not new get their total worked out when either key is absent from the store.
  if (gm->configCenter && !gm->configCenter->IsNewPlayer() &&
      (!Stored::HasKey("RecalculateTotalPoint") || !Stored::HasKey("ConsumeMusicNum")) && gm->playerCenter)
    gm->playerCenter->CalculateTotalPoint();
  // The flag lives on the GameManager, so coming back to this screen does not download the list
  // again.
  if (!gm->downloadRankingList) {
    gm->downloadRankingList = true;
    RankingDataManager::Instance()->DownloadRankingList();
  }
}

// Each wait is twice the one before (0.5 s up to 30 s): a song that cannot be had is not
// asked for hundreds of times a second.
lb::Routine LoadingScene::CheckClip() {
  while (music.empty()) {
    co_await lb::WaitForSeconds{clipBackoff_.Next()};
    // Tested again after the wait, since Retry may have brought the clip in meanwhile.
    if (music.empty()) LoadClipOnce(nullptr);
  }
}

lb::Routine LoadingScene::CheckJson() {
  while (json.empty()) {
    co_await lb::WaitForSeconds{jsonBackoff_.Next()};
    if (json.empty()) LoadJsonOnce(nullptr);
  }
}

void LoadingScene::SetClip(lb::AudioClipPtr clip) {
  // A null clip leaves music empty, so it is treated as still missing and asked for again.
  if (!clip) return;
  music.emplace(clip->name(), clip);
}

void LoadingScene::SetJson(const std::string& t) { json = t; }

void LoadingScene::Update() {
  loadingTime += lb::Time::deltaTime();
  if (!CanLoadNextScene) {
    GameManager* gm = GameManager::Instance();
    watch_.Check(musicId, gm ? gm->musicCenter.get() : nullptr, networkPopup.Get());
    // A start-up that never reaches the song (a content label, song order or catalogue
    // that does not come) ends a run nobody can retry.
    if (!songStarted_ && LoadingStall::giveUpSeconds > 0 &&
        lb::Time::unscaledTimeAsDouble() - startedAt_ >= LoadingStall::giveUpSeconds)
      LoadingStall::GiveUp(fmt::format("the game did not finish starting within {} s (content label, song order or catalogue)",
                                       LoadingStall::giveUpSeconds));
  }
  // CanLoadNextScene also keeps the final tween and the scene change from being started on each
  // later frame.
  if (CanLoadNextScene || music.empty() || json.empty()) return;
  watch_.Loaded(networkPopup.Get());
  CanLoadNextScene = true;
  // Finishes the song-stage tween first, so the last stretch starts from its end width and the two
  // do not compete.
  tw.Complete();
  RefreshText();
  tw = lb::DOValue(this, [this] { return width_; }, [this](float w) { SetBarWidth(w); }, kFullWidth, 0.3f)
           .SetEase(lb::Ease::Linear)
           .OnUpdate([this] { RefreshText(); })
           .OnComplete([this] {
             RefreshText();
             Event("尾帧");
             // The scene changes only when the bar is full, 0.3 s after the assets were found
             // complete.
             lb::SceneManager::LoadScene("MainGame");
           });
}
