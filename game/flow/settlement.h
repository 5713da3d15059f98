#pragma once
// The results scene ("Settlement"): settles the finished level (record, totals, stars,
// week and month scores, next song, unlocks), shows it with stars and counters, and offers
// the next song, a retry, or the way home.
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/rect_transform.h"
#include "game/flow/award_manager.h"
#include "game/gameplay/view_slots.h"
#include "engine/core/static_reset.h"
#include "game/core/asset_names.h"

class Settlement : public lb::Component {
public:
  static inline lb::InstancePtr<Settlement> Instance;
  // Opens the rating popup, which comes back to AfterCheckReview when it closes.
  static std::function<void(Settlement*)> OpenRatingPopup;
  // Closes a prompt open over the results; true when one was open (the autoplay bot).
  static inline std::function<bool()> CloseOpenPrompt;

  std::string musicId;
  std::string nextid;
  std::string status;
  bool if_played_animation = false;
  // Screen texts beside the Part's fields: the cleared or failed heading, the best score
  // a lower score fell short of, and the label over the next song's cover.
  lb::Ref<TextSlot> Heading, BestText, NextLabel;
  lb::Ref<TextSlot> RecordText, Points, PerfectCount, GreatCount, CoinText, Coin, Star;
  lb::Ref<lb::GameObject> Stars;
  std::vector<lb::Ref<SpriteSlot>> starImages;
  std::string sprite = asset_names::kResultsLitStar;
  std::vector<lb::Ref<EffectSlot>> starParticles;
  // The main button: PlayNext after a win, PlayAgain after a loss.
  void (Settlement::*nextBtn)() = nullptr;
  std::string nextBtnTextKey;
  lb::Ref<TextSlot> nextBtnText;
  lb::Ref<lb::GameObject> NextImage, effect;
  lb::Ref<SpriteSlot> Cover;
  lb::Ref<TextSlot> musicName, singerName;
  lb::Ref<AwardManager> awardManager;
  lb::Ref<lb::RectTransform> topitems;
  float canvasReferenceHeight = 1920;
  float topUnits = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void Settle();
  void PressNextButton() {
    if (nextBtn) (this->*nextBtn)();
  }
  void PlayNext();
  void PlayAgain();
  void ReturnToHall();
  void SetCover(const std::string& songId);
  void setNextClip(lb::AudioClipPtr clip);
  void CompareWeekPoints(const std::string& str);
  void CompareMonthPoints(const std::string& str);
  void AfterShowInters();
  void AfterCheckReview();

  // The values a count-up shows, from 0 to target.
  static std::vector<int> CountUpValues(int target);

private:
  // Parses a period's scores, raises the period total by the rise of this song's entry, and
  // answers the updated JSON text.
  std::string ComparePeriod(const std::string& str, bool week);
  void SetSongNames(const std::string& id);
  lb::Routine ShowTotalPoints(lb::Ref<TextSlot> text, int targetpoint);
  lb::Routine ShowPoints(lb::Ref<TextSlot> text, int targetpoint);
  lb::Routine ShowStar(int i);
  lb::Routine EndAnimation(float after);
  // Leaves by a button once the awards have played: its analytics, the song to play next
  // when there is one, the scene.
  void Leave(const char* button, const std::string& view, const std::string* song, const char* scene);
};
