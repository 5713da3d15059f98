/*
 * Requests the song's audio and beat map together, then polls in Update until both are stored.
 * Start goes through the network check, which fires both loads; their callbacks fill clip1 and
 * json1, or report the failure and start a delayed reload. Once both are in, a short tween fills
 * the bar, and its completion sets played. Update then waits for the closing animation to stop
 * before it opens the next scene.
 */
#include "game/flow/loading_music.h"

#include <cmath>
#include <fmt/format.h>

#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/text.h"
#include "game/flow/game_manager.h"
#include "game/look/language_manager.h"
#include "game/look/set_text_str.h"
#include "game/player/stored_keys.h"
#include "game/sdk/rl_ads_manager.h"


namespace {
void Event(const char* value) { RLAdsManager::Instance()->DotEvent("game_play_loading", "view_state", value); }

// label is compared with the song's ex_level, while key is the text key handed to SetKeyedText.
struct Difficulty {
  const char* label;
  const char* key;
  lb::Color color;
};
constexpr Difficulty kDifficulties[] = {
    {"easy", "Easy", {0.004f, 1, 0.651f, 1}},
    {"normal", "Normal", {0, 0.906f, 1, 1}},
    {"hard", "Hard", {0.988f, 0.776f, 0.035f, 1}},
    {"crazy", "Crazy", {1, 0.188f, 0, 1}},
};
}  // namespace

// Returns false, with the popup up and no load begun, when the network check fails and the music
// center needs a network; a null music center counts as needing one. Backoffs are reset first, so
// later failures wait from the shortest again.
bool GameManager::BeginCheckNetInLoadingMusic() {
  LoadingMusic* screen = LoadingMusic::Instance;
  if (screen && screen->networkPopup) screen->networkPopup->SetActive(false);
  if (screen) screen->ResetRetries();
  if (!SimpleCheckNet() && (!musicCenter || musicCenter->NeedsNetwork())) {
    if (screen && screen->networkPopup) screen->networkPopup->SetActive(true);
    return false;
  }
  if (screen) {
    screen->LoadClip();
    screen->LoadJson();
  }
  return true;
}

void LoadingMusic::Awake() { Instance = this; }

void LoadingMusic::OnDestroy() {
  // Clears the pointer only if it is still this one, so a screen registered since stays reachable.
  if (Instance == this) Instance = nullptr;
}

void LoadingMusic::SetBarWidth(float w) {
  bar_ = w;
  if (progressLine) progressLine->SetSizeDelta({w, progressLine->sizeDelta().y});
}

// The bar's empty width is 7, so progress is measured from there and truncated: with a full width
// of 814, a bar at 569.8 gives 562.8 / 807, or 69. Full widths up to 7 give 0 and avoid dividing
// by zero.
std::string LoadingMusic::ProgressLabel(float barWidth, float fullWidth) {
  int q = fullWidth > 7 ? static_cast<int>((barWidth - 7) / (fullWidth - 7) * 100.f) : 0;
  return LanguageManager::LoadingPercent(q);
}

void LoadingMusic::RefreshText() {
  if (text) text->SetText(ProgressLabel(bar_, width));
}

void LoadingMusic::Start() {
  Instance = this;
  loadingOk = false;
  loadingTime = 0;
  Event("首帧");
  GameManager* gm = GameManager::Instance();
  gm->musicCenter->AudioStop();
  musicId = Stored::GetString("SelectedMusic", gm->NewPlayerMusic());
  width = (bg ? bg->rect().width : 800.f) + 14;
  if (const FlowSong* song = gm->musicCenter->Find(musicId)) {
    if (MusicName) MusicName->SetText(song->musicName);
    if (SingerName) SingerName->SetText(song->singerName);
    for (const Difficulty& d : kDifficulties)
      if (song->ex_level == d.label) {
        difficultyKey = d.key;
        difficultyColor = d.color;
        if (DifficultyText) {
          SetKeyedText(DifficultyText->gameObject(), d.key);
          if (auto* drawn = DifficultyText->GetComponent<lb::Text>()) drawn->color = d.color;
        }
      }
  }
  // Load callbacks may arrive after this screen is gone, so they hold a Ref and test it before
  // touching members.
  lb::Ref<LoadingMusic> self(this);
  gm->musicCenter->LoadCover(musicId, [self](const std::string& id) {
    if (self && self->CoverImg) self->CoverImg->SetSprite("cover:" + id);
  });
  // The bar creeps to 70% of the width over 5 s whatever the loads are doing; the rest is kept for
  // when both are in.
  if (gm->BeginCheckNetInLoadingMusic()) {
    tw = lb::DOValue(this, [this] { return bar_; }, [this](float w) { SetBarWidth(w); }, 0.7f * width, 5.f)
             .SetEase(lb::Ease::Linear)
             .OnUpdate([this] { RefreshText(); });
  }
}

void LoadingMusic::ResetRetries() {
  clipBackoff_.Reset();
  jsonBackoff_.Reset();
}

void LoadingMusic::Failed() {
  const FlowSong* song = GameManager::Instance()->musicCenter->Find(musicId);
  watch_.Failed(networkPopup.Get(), song ? song->musicName : musicId);
}

// One reload waits at a time, however many failures and retry presses there were.
void LoadingMusic::LoadClip() {
  lb::Ref<LoadingMusic> self(this);
  GameManager::Instance()->musicCenter->LoadClip(
      musicId, [self](lb::AudioClipPtr c) { if (self) self->clip1 = std::move(c); },
      [self] {
        if (!self) return;
        self->Failed();
        // While one reload is waiting, further failures are still reported but start no second
        // coroutine.
        if (!self->clipReloading_) self->StartCoroutine(self->ClipReload());
      });
}

void LoadingMusic::LoadJson() {
  lb::Ref<LoadingMusic> self(this);
  GameManager::Instance()->musicCenter->LoadJson(
      musicId, [self](const std::string& t) { if (self) self->json1 = t; },
      [self] {
        if (!self) return;
        self->Failed();
        if (!self->jsonReloading_) self->StartCoroutine(self->JsonReload());
      });
}

lb::Routine LoadingMusic::StopClosingAnimation() {
  co_await lb::WaitForSeconds{closeAnimSeconds};
  if (anim) anim->Stop();
}

// The waits double from 0.5 s to 30 s: a song that cannot be had is not asked for every second.
lb::Routine LoadingMusic::ClipReload() {
  clipReloading_ = true;
  Event("错误原因：error_musicFail");
  Event("加载错误");
  co_await lb::WaitForSeconds{clipBackoff_.Next()};
  // Lowered before LoadClip, so that a failure reported during that call can start the next wait.
  clipReloading_ = false;
  LoadClip();
}

lb::Routine LoadingMusic::JsonReload() {
  jsonReloading_ = true;
  Event("错误原因：error_JsonFail");
  Event("加载错误");
  co_await lb::WaitForSeconds{jsonBackoff_.Next()};
  jsonReloading_ = false;
  LoadJson();
}

void LoadingMusic::Update() {
  loadingTime += lb::Time::deltaTime();
  // A beat map of nothing but whitespace counts as not arrived.
  bool jsonIn = json1.find_first_not_of(" \t\r\n") != std::string::npos;
  if (!loadingOk) watch_.Check(musicId, GameManager::Instance()->musicCenter.get(), networkPopup.Get());
  if (!loadingOk && clip1 && jsonIn) {
    watch_.Loaded(networkPopup.Get());
    // Set at once so this block runs a single time.
    loadingOk = true;
    // The slow creep must end first, or two tweens would both write bar_.
    tw.Kill();
    tw = lb::DOValue(this, [this] { return bar_; }, [this](float w) { SetBarWidth(w); }, width, 0.2f)
             .SetEase(lb::Ease::Linear)
             .OnUpdate([this] { RefreshText(); })
             .OnComplete([this] {
               RefreshText();
               Event("尾帧");
               // Rounded to tenths of a second: 3.14 is sent as 3.1.
               RLAdsManager::Instance()->DotEvent("game_play_loading", "loading_time", std::round(loadingTime * 10.f) / 10.f);
               if (anim) {
                 anim->Play();
                 // Update holds the scene change while the animation plays, so this coroutine
                 // stops it after closeAnimSeconds.
                 StartCoroutine(StopClosingAnimation());
               }
               played = true;
             });
  }
  // Without an animation the scene opens as soon as played is set; clearing played first keeps the
  // load from being asked for twice.
  if (played && (!anim || !anim->isPlaying())) {
    played = false;
    lb::SceneManager::LoadScene("MainGame");
  }
}
