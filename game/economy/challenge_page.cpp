/*
 * Fills the mission cards, follows their progress, pays out claims and shows the time left.
 * ChallengePage::Start fixes both deadlines and starts Build, which has the manager fill Infos and
 * then binds each card to the entry at its own index. Cards read the counts again in OnEnable, and
 * Check turns the result into button, bar and done mark. A claim is marked through
 * ChallengeManager before its coins go to Sliders.
 */
#include "game/economy/challenge_page.h"

#include "engine/core/time.h"
#include "game/billboard/ranking_list.h"
#include "game/economy/economy_text.h"
#include "game/gameplay/sliders.h"
#include "game/sdk/rl_ads_manager.h"

using namespace std::chrono;

std::function<int()> ChallengeItem::WeeklyPlace = [] {
  return RankingList::instance ? RankingList::instance->selfInfo.ranking : 0;
};
std::function<sys_seconds()> ChallengePage::Now = [] { return floor<seconds>(system_clock::now()); };

// Looked up again on each call, because the pointer is good only until Infos is rebuilt.
ChallengeInfo* ChallengeItem::info() const {
  ChallengeManager* m = ChallengeManager::Instance;
  if (!m || infoIndex < 0 || infoIndex >= static_cast<int>(m->Infos.size())) return nullptr;
  return &m->Infos[static_cast<size_t>(infoIndex)];
}

void ChallengeItem::Init(int index) {
  infoIndex = index;
  ChallengeInfo* i = info();
  if (!i) return;
  if (description) description->SetText(economy::Text(i->MissionName));
  if (awardText) awardText->SetText("x" + std::to_string(i->AwardCoin));
  // Opens UpdateNow, which stays shut for a card without a mission.
  updating = true;
  Check();
}

void ChallengeItem::Check() {
  ChallengeInfo* i = info();
  if (!i) return;
  interactable = !i->finished;
  canReceive = i->Now >= i->Needed && !i->finished;
  if (buttonText)
    buttonText->SetText(i->Now < i->Needed ? std::to_string(i->Now) + "/" + std::to_string(i->Needed) : economy::Text("Receive"));
  if (doneMark) doneMark->SetActive(i->finished);
  if (button) button->SetActive(!i->finished);
  if (progressBar) {
    // 388 is the full width: 1 of 4 gives 97.
    const float w = i->Now >= i->Needed ? 388.f : 388.f * static_cast<float>(i->Now) / static_cast<float>(std::max(1, i->Needed));
    progressBar->SetSizeDelta({w, progressBar->sizeDelta().y});
  }
}

void ChallengeItem::UpdateNow() {
  ChallengeInfo* i = info();
  ChallengeManager* m = ChallengeManager::Instance;
  if (!updating || !i || !m) return;
  if (i->Type == "Song") {
    // Uses the same "d" test as FinishChallenge to tell daily from weekly.
    const int n = i->Code.find('d') != std::string::npos ? m->DayPlayedMusic() : m->WeekPlayedMusic();
    if (n != i->Now) {
      i->Now = n;
      Check();
    }
  } else if (i->Type == "Ranking") {
    if (buttonText) buttonText->SetText("0/1");
    const int r = WeeklyPlace ? WeeklyPlace() : 0;
    // A place of 0 (not placed) completes nothing, as Now starts at 0.
    if ((r != i->Now && r <= i->Needed) || i->finished) {
      // A place within the goal completes it outright: with Needed 10, place 3 sets Now to 10, so
      // Check sees the goal reached.
      i->Now = i->Needed;
      Check();
    }
  }
}

void ChallengeItem::Receive() {
  ChallengeInfo* i = info();
  if (!i || i->finished) return;
  if (RLAdsManager* ads = RLAdsManager::Instance())
    ads->DoEventMultiple("UE", {std::string("button"), std::string("领取任务奖励"), std::string("view_show"), std::string("任务")});
  // Shuts out a second press before anything is paid.
  interactable = false;
  canReceive = false;
  if (doneMark) doneMark->SetActive(true);
  const std::string reward = awardText ? awardText->text() : "x" + std::to_string(i->AwardCoin);
  // Must come before Check, which hides the button by the finished flag set here. Infos is not
  // resized, so i stays valid.
  ChallengeManager::Instance->FinishChallenge(i->MissionName);
  Check();
  const size_t digits = reward.find_first_not_of('x');
  // Skips the leading "x", so "x50" pays 50.
  const int coins = digits == std::string::npos ? 0 : std::atoi(reward.c_str() + digits);
  if (Sliders::sliders) Sliders::sliders->ShowCoins(coins);
}

sys_seconds ChallengePage::NextMonday(sys_seconds now) {
  const sys_days today = floor<days>(now);
  // Sunday encodes as 0. Wednesday (3) gives (7 - 3) % 7 + 1 = 5 days, Sunday gives 1, and Monday
  // gives 7, the Monday after.
  const unsigned wd = weekday(today).c_encoding();
  return sys_seconds(today + days((7 - wd) % 7 + 1));
}

std::string ChallengePage::DayText(seconds left) {
  if (left.count() < 0) left = seconds(0);
  // Whole days are dropped here and put in front by WeekText: 190980 seconds read "2d 5h 3m".
  const auto h = duration_cast<hours>(left) % 24;
  const auto m = duration_cast<minutes>(left) % 60;
  return std::to_string(h.count()) + "h " + std::to_string(m.count()) + "m";
}

std::string ChallengePage::WeekText(seconds left) {
  if (left.count() < 0) left = seconds(0);
  const auto d = duration_cast<days>(left);
  return std::to_string(d.count()) + "d " + DayText(left);
}

void ChallengePage::Start() {
  // One clock reading serves both deadlines, so midnight cannot fall between them.
  const sys_seconds now = Now();
  tomorrow = sys_seconds(floor<days>(now) + days(1));
  nextMonday = NextMonday(now);
  StartCoroutine(Build());
}

lb::Routine ChallengePage::Build() {
  if (ChallengeManager* m = ChallengeManager::Instance) {
    m->Init();
    co_await lb::NextFrame{};
    for (size_t i = 0; i < items.size() && i < m->Infos.size(); ++i)
      if (items[i]) {
        items[i]->Init(static_cast<int>(i));
        items[i]->UpdateNow();
      }
  }
  // Set even without a manager: it says that building has ended, not that cards were filled.
  ready = true;
}

void ChallengePage::OnEnable() {
  if (RLAdsManager* ads = RLAdsManager::Instance()) ads->DotEvent("UE", "view_show", "任务");
  // Cards that Build has not reached yet ignore this call, as their updating flag is still false.
  for (auto& i : items)
    if (i) i->UpdateNow();
}

void ChallengePage::Update() {
  const sys_seconds now = Now();
  if (dayCountdown) dayCountdown->SetText(DayText(tomorrow - now));
  if (weekCountdown) weekCountdown->SetText(WeekText(nextMonday - now));
}
