/*
 * Settles the level just played and runs its results screen. Start calls Settle, which reads
 * LevelOutcome::last, updates records, totals, stars and the period files, and chooses the next
 * song. ShowInters then leads to AfterShowInters, which goes to AfterCheckReview directly or by
 * way of the rating popup, and that starts the sounds and counting animations. The buttons end in
 * Leave, which stores the song to play and changes scene. LevelOutcome::last must be filled before
 * Start, and if_played_animation blocks the buttons while the results play.
 */
#include "game/flow/settlement.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/storage/player_prefs.h"
#include "game/billboard/ranking_data_manager.h"
#include "game/economy/challenge_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_outcome.h"
#include "game/gameplay/point_count.h"
#include "game/look/language_manager.h"
#include "game/look/set_text_str.h"
#include "game/player/period_scores.h"
#include "game/player/stored_keys.h"
#include "game/sdk/rl_ads_manager.h"
#include "game/core/asset_names.h"

// Becomes RatingPopup.Show; until it exists the popup closes at once.
std::function<void(Settlement*)> Settlement::OpenRatingPopup = [](Settlement* s) { s->AfterCheckReview(); };

namespace {

// A completed song counts for today's and this week's missions.
void CountCompletedSongForChallenges() {
  if (ChallengeManager* m = ChallengeManager::Instance) m->CountCompletedSong();
}

// The period's best scores, kept in the data folder as "<name>.json". A file that cannot
// be read skips that period's comparison for this play. Both answer before Settle returns,
// so the comparison lands in the results screen's one commit.
void LoadPeriodScores(const std::string& name, std::function<void(const std::string&)> compare, std::function<void()> then) {
  // then runs after compare, or alone when the file cannot be read, so the caller's count of
  // finished files is right in both cases.
  RankingDataManager::Instance()->LoadScore(
      name, [compare = std::move(compare), then](const std::string& text) { compare(text); then(); }, then);
}
void SavePeriodScores(const std::string& name, const std::string& json) {
  RankingDataManager::Instance()->SaveWeekOrMonthScore(name, json);
}


// Requires a GameManager, but its catalogue may be null, which callers test for.
FlowServices* Catalogue() { return GameManager::Instance()->musicCenter.get(); }
std::string SongName(const std::string& id) {
  const FlowSong* s = Catalogue() ? Catalogue()->Find(id) : nullptr;
  return s ? s->musicName : id;
}

}  // namespace

void AwardManager::SetAward() {
  std::string selected = Stored::GetString("SelectedMusic", GameManager::Instance()->NewPlayerMusic());
  // Starts from the stored selection, so Settle calls this after storing the next song. Without a
  // catalogue the award is the selected song itself.
  nextsong = Catalogue() ? Catalogue()->GetNextSong(selected, 1) : selected;
  showAward = false;
}

// Steps by 100 while more than 500 remain, by 10 while more than 100 remain, then by 1, so it
// lands exactly on the target. For 620 that is 2 + 32 + 100 = 134 steps after the initial 0. A
// target of 0 or less gives just {0}.
std::vector<int> Settlement::CountUpValues(int target) {
  std::vector<int> out{0};
  int v = 0;
  while (v < target) {
    int remain = target - v;
    v += remain > 500 ? 100 : remain > 100 ? 10 : 1;
    out.push_back(v);
  }
  return out;
}

void Settlement::Awake() { Instance = this; }

void Settlement::OnDestroy() {
  // Clears the pointer only if it still refers to this object, so a newer screen's registration
  // survives.
  if (Instance == this) Instance = nullptr;
}

void Settlement::Start() {
  Instance = this;
  if (Catalogue()) Catalogue()->AudioPause();
  RLAdsManager::Instance()->HideBanner();
  Settle();
  lb::Rect safe = lb::Screen::safeArea();
  const float h = static_cast<float>(lb::Screen::height());
  if (h > 0 && safe.height > 0) {
    // Converts the strip above the safe area from pixels to canvas units. With a height of 2400
    // and a safe area from 60 to 2300, 100 pixels remain, which is 1/24 of canvasReferenceHeight.
    topUnits = (h - (safe.y + safe.height)) / h * canvasReferenceHeight;
    if (topitems) topitems->SetOffsetMax({topitems->offsetMax().x, -topUnits});
  }
}

void Settlement::Settle() {
  // The record, totals, stars, counters and score files of this play land together or not
  // at all: a kill in the middle leaves the play unsettled, never half settled.
  lb::PlayerPrefs::CommitScope together;
  GameManager* gm = GameManager::Instance();
  const LevelOutcome& level = LevelOutcome::last;
  FlowServices* cat = Catalogue();
  PlayerCenter* pc = gm->playerCenter.get();
  CoinStarManager* totals = CoinStarManager::Instance();

  musicId = Stored::GetString("SelectedMusic", gm->NewPlayerMusic());
  const int p = level.point;
  // A record of -1 (never opened) counts as 0, so the total rises by exactly the new score.
  const int r = std::max(0, Stored::SongRecord(musicId, 0));
  if (RecordText) SetKeyedText(RecordText->gameObject(), p < r ? "RECORDS" : "NEW RECORD");
  if (BestText) BestText->SetText(p < r ? LanguageManager::Text("Best") + " " + std::to_string(r) : "");
  if (Heading) SetKeyedText(Heading->gameObject(), level.if_success ? "Level Complete" : "Game Over");
  // After a loss the cover is the song to retry, not a next one.
  if (NextLabel) NextLabel->SetText(level.if_success ? LanguageManager::Text("Next Song") : "");
  if (r < p) {
    Stored::SetSongRecord(musicId, p);
    Stored::Save();
    // Only the improvement is added: a record of 800 beaten by 1000 adds 200. The subtraction is
    // done in 64 bits so it cannot overflow an int.
    if (pc) pc->SetTotalPoint(PeriodScores::AddClamped(pc->TotalPoint(), static_cast<int64_t>(p) - r));
  }
  if (pc) pc->ClearPoint();
  // The upload waits for both period files, so that it carries this play's totals.
  auto pending = std::make_shared<int>(2);
  auto upload = [pending] {
    if (--*pending == 0) GameManager::Instance()->UploadScores();
  };
  lb::Ref<Settlement> self(this);
  LoadPeriodScores("weekscore", [self](const std::string& t) { if (self) self->CompareWeekPoints(t); }, upload);
  LoadPeriodScores("monthscore", [self](const std::string& t) { if (self) self->CompareMonthPoints(t); }, upload);

  if (cat) {
    // Takes the song's old stars out of the total and puts the kept ones back. With 1 star before,
    // 3 now and a total of 10, the total goes to 9 and then 12. A worse play keeps the old stars,
    // and the total ends where it began.
    const int before = cat->StarNum(musicId);
    totals->SetStarNum(totals->StarNum() - before);
    cat->SetStarNum(musicId, std::max(before, level.starcount));
    totals->SetStarNum(totals->StarNum() + cat->StarNum(musicId));
  }

  if (level.if_success) {
    CountCompletedSongForChallenges();
    // nextBtn holds the method for the main button: PlayNext after a win, PlayAgain after a loss.
    nextBtn = &Settlement::PlayNext;
    // Completing the starter song is what ends new-player status.
    if (musicId == gm->NewPlayerMusic() && gm->configCenter) gm->configCenter->SetIsNewPlayer(false);
    nextid = level.nextsong;
    // A next song of nothing but blanks counts as none, and the catalogue chooses one.
    if (nextid.find_first_not_of(" \t\r\n") == std::string::npos) nextid = cat ? cat->GetNextSong(musicId, 0) : musicId;
    Stored::UnlockSong(nextid);
    Stored::SetString("SelectedMusic", nextid);
    SetCover(nextid);
    SetSongNames(Stored::GetString("SelectedMusic", nextid));
    status = "胜利";
    // A clip kept from an earlier level belongs to another song: load the right one.
    if (gm->NextAudioClip && gm->NextAudioClip->name() == nextid) {
      setNextClip(gm->NextAudioClip);
    } else if (cat) {
      lb::Ref<Settlement> self(this);
      // If the load fails, nothing is replaced: the selection is already stored, and LoadingScene
      // asks for the clip again.
      cat->LoadClip(nextid, [self](lb::AudioClipPtr c) { if (self) self->setNextClip(std::move(c)); }, [] {});
    }
    if (NextImage) NextImage->SetActive(true);
    if (effect) effect->SetActive(true);
  } else {
    nextBtn = &Settlement::PlayAgain;
    nextBtnTextKey = "RETRY";
    if (nextBtnText) SetKeyedText(nextBtnText->gameObject(), nextBtnTextKey);
    // After a loss the clip held in playingItem is played again, looped, behind the results.
    if (cat && gm->playingItem) cat->AudioPlay(gm->playingItem, true);
    nextid = musicId;
    Stored::SetString("SelectedMusic", musicId);
    SetCover(musicId);
    SetSongNames(musicId);
    if (NextImage) NextImage->SetActive(false);
    status = "失败";
  }
  // Shows the balance without this level's coins, which AfterCheckReview puts beside it: with 120
  // in total and 20 earned, the texts read 100 and "+20".
  if (Coin) Coin->SetText(std::to_string(totals->CoinNum() - level.coin));
  if (Star) Star->SetText(std::to_string(totals->StarNum()));

  const std::string name = SongName(musicId);
  RLAdsManager::Instance()->DoEventMultiple("level", {"level_name", name, "level_time", level.level_time});
  RLAdsManager::Instance()->DoEventMultiple("level", {"level_status", status, "level_name", name});
  RLAdsManager::Instance()->DotEvent("UE", "view_show", status);

  // Must come before ShowInters, whose callbacks lead to AfterCheckReview, where the award's
  // nextsong may be unlocked.
  if (!awardManager) awardManager = AwardManager::Instance.get();
  if (awardManager) awardManager->SetAward();
  // Both callbacks continue the same way, so the results appear whichever of them is called.
  RLAdsManager::Instance()->ShowInters(status, [this] { AfterShowInters(); }, [this] { AfterShowInters(); });
}

void Settlement::SetSongNames(const std::string& id) {
  const FlowSong* s = Catalogue() ? Catalogue()->Find(id) : nullptr;
  if (musicName) musicName->SetText(s ? s->musicName : id);
  if (singerName) singerName->SetText(s ? s->singerName : "");
}

void Settlement::SetCover(const std::string& songId) {
  if (!Catalogue()) return;
  // The cover may arrive after the player has left, hence the Ref tested in the callback.
  lb::Ref<Settlement> self(this);
  Catalogue()->LoadCover(songId, [self](const std::string& id) {
    if (self && self->Cover) self->Cover->SetSprite("cover:" + id);
  });
}

void Settlement::setNextClip(lb::AudioClipPtr clip) {
  if (!clip) return;
  GameManager* gm = GameManager::Instance();
  // Kept for two uses: the next Settle reuses NextAudioClip if its name matches the song it needs,
  // and playingItem is what plays again after a loss.
  gm->NextAudioClip = clip;
  gm->playingItem = clip;
  if (Catalogue()) Catalogue()->AudioPlay(clip, true);
  Stored::SetString("SelectedMusic", clip->name());
}

// Returns the text to write back, or an empty text for "do not write". The two cannot be confused,
// because even an object without entries dumps as "{}".
std::string Settlement::ComparePeriod(const std::string& str, bool week) {
  auto parsed = PeriodScores::Parse(str, week ? PlayerCenter::kWeekFile : PlayerCenter::kMonthFile);
  if (!parsed) {
    // A damaged text would otherwise be written back empty: keep it as it is.
    lb::Log::Warning("{0} scores are not a JSON object; left unchanged", week ? "weekscore" : "monthscore");
    return {};
  }
  nlohmann::ordered_json& scores = *parsed;
  const int p = std::max(0, LevelOutcome::last.point);
  PlayerCenter* pc = GameManager::Instance()->playerCenter.get();
  if (scores.contains(musicId)) {
    const int b = scores[musicId].get<int>();
    // Raises a song's entry and adds only the difference to the period's total: 300 beaten by 450
    // adds 150. An equal or lower score changes neither.
    if (b < p) {
      if (pc && week) pc->SetWeekTotalPoint(PeriodScores::AddClamped(pc->WeekTotalPoint(), static_cast<int64_t>(p) - b));
      if (pc && !week) pc->SetMonthTotalPoint(PeriodScores::AddClamped(pc->MonthTotalPoint(), static_cast<int64_t>(p) - b));
      scores[musicId] = p;
    }
  } else {
    scores[musicId] = p;
  }
  return scores.dump();
}

void Settlement::CompareWeekPoints(const std::string& str) {
  std::string out = ComparePeriod(str, true);
  if (!out.empty()) SavePeriodScores("weekscore", out);
}

void Settlement::CompareMonthPoints(const std::string& str) {
  std::string out = ComparePeriod(str, false);
  if (!out.empty()) SavePeriodScores("monthscore", out);
}

void Settlement::AfterShowInters() {
  // Stops a second callback from starting the animations twice. The flag stays set until
  // EndAnimation, and Leave refuses to act until then.
  if (if_played_animation) return;
  if_played_animation = true;
  const int n = Stored::GetInt("SettlementShowTime", 0);
  Stored::SetInt("SettlementShowTime", n + 1);
  // The count starts at 0, so this is the fourth time the screen is shown. The popup has to call
  // AfterCheckReview when it closes; otherwise the flag stays set and the buttons stay blocked.
  if (n == 3) {
    if (OpenRatingPopup) OpenRatingPopup(this);
    return;
  }
  AfterCheckReview();
}

void Settlement::AfterCheckReview() {
  const LevelOutcome& level = LevelOutcome::last;
  FlowServices* cat = Catalogue();
  if (cat) {
    cat->PlayOneShot(level.if_success ? asset_names::kSoundVictory : asset_names::kSoundFailure, 2);
    static const char* kStarSounds[] = {"oneStar", "twoStar", "threeStar"};
    // Two stars pick index 1, "twoStar". The guard against 0 keeps the index from becoming -1, and
    // the cap keeps it within the three names.
    if (level.starcount > 0) cat->PlayOneShot(kStarSounds[std::min(level.starcount, 3) - 1], 0.5f);
  }
  for (int i = 0; i < level.starcount && i < 3; ++i) StartCoroutine(ShowStar(i));
  StartCoroutine(ShowTotalPoints(Points, level.point));
  StartCoroutine(ShowPoints(PerfectCount, level.perfectCount));
  StartCoroutine(ShowPoints(GreatCount, level.greatCount));
  if (CoinText) CoinText->SetText("+" + std::to_string(level.coin));
  // Counts 1, 2, 3 and starts over, so every third results screen unlocks the award's song.
  const int a = Stored::GetInt("awardCount", 1);
  if (a < 3) {
    Stored::SetInt("awardCount", a + 1);
  } else {
    Stored::SetInt("awardCount", 1);
    if (awardManager && !awardManager->nextsong.empty()) Stored::UnlockSong(awardManager->nextsong);
  }
  // The buttons' lock has its own timer and does not wait for the other routines: 0.3 s without
  // stars, 1.2 s with three.
  StartCoroutine(EndAnimation(static_cast<float>(std::min(level.starcount, 3) + 1) * 0.3f));
}

lb::Routine Settlement::ShowStar(int i) {
  // Staggers the stars by 0.3 s. The third one plays its particles at 0.6 s and gets its sprite a
  // second later.
  co_await lb::WaitForSeconds{static_cast<float>(i) * 0.3f};
  if (i < static_cast<int>(starParticles.size()) && starParticles[static_cast<size_t>(i)]) starParticles[static_cast<size_t>(i)]->Play();
  co_await lb::WaitForSeconds{1};
  if (i < static_cast<int>(starImages.size()) && starImages[static_cast<size_t>(i)]) starImages[static_cast<size_t>(i)]->SetSprite(sprite);
}

lb::Routine Settlement::ShowTotalPoints(lb::Ref<TextSlot> text, int targetpoint) {
  co_await lb::WaitForSeconds{0.3f};
  const std::vector<int> values = CountUpValues(targetpoint);
  // The first value is the 0 shown at once, so n counts the steps after it. With a target of 0
  // there are none and the loop is skipped.
  const size_t n = values.size() - 1;
  float elapsed = 0;
  size_t shown = 0;
  if (text) text->SetText("0");
  // Value k of n at k/n seconds: the count takes one second whatever the score.
  while (shown < n) {
    co_await lb::NextFrame{};
    elapsed += lb::Time::deltaTime();
    // For the 134 steps of 620, half a second gives k = 67. The cap holds a long frame to the last
    // value.
    size_t k = std::min(n, static_cast<size_t>(std::floor(elapsed * static_cast<float>(n))));
    if (k > shown) {
      shown = k;
      if (text) text->SetText(std::to_string(values[shown]));
    }
  }
}

lb::Routine Settlement::ShowPoints(lb::Ref<TextSlot> text, int targetpoint) {
  co_await lb::WaitForSeconds{0.3f};
  const std::vector<int> values = CountUpValues(targetpoint);
  float elapsed = 0;
  size_t shown = 0;
  if (text) text->SetText("0");
  while (shown + 1 < values.size()) {
    co_await lb::NextFrame{};
    elapsed += lb::Time::deltaTime();
    // One value per millisecond, so the time grows with the number of steps, unlike
    // ShowTotalPoints. A 16 ms frame moves on about 16 values, and those between are not drawn.
    size_t k = std::min(values.size() - 1, static_cast<size_t>(std::floor(elapsed / 0.001f)));
    if (k > shown) {
      shown = k;
      if (text) text->SetText(std::to_string(values[shown]));
    }
  }
}

lb::Routine Settlement::EndAnimation(float after) {
  co_await lb::WaitForSeconds{after};
  if_played_animation = false;
}

void Settlement::PlayNext() { Leave("开始游戏", "胜利", &nextid, "LoadingGame"); }
void Settlement::PlayAgain() { Leave("重新挑战", "失败", &musicId, "LoadingGame"); }
// Passes no song, so the selection stored by Settle or setNextClip stays as it is.
void Settlement::ReturnToHall() { Leave("返回", status, nullptr, "MainGame"); }

void Settlement::Leave(const char* button, const std::string& view, const std::string* song, const char* scene) {
  if (if_played_animation) return;
  RLAdsManager::Instance()->HideBanner();
  RLAdsManager::Instance()->DoEventMultiple("UE", {"button", button, "view_show", view});
  // Stored before the scene change, because the next scene takes its song from this key.
  if (song) Stored::SetString("SelectedMusic", *song);
  lb::SceneManager::LoadScene(scene);
}
