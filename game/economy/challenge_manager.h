#pragma once
// The active missions (two daily, one weekly) and the counts of songs completed today and
// this week, kept in the stored settings until the day rollover deletes them.
#include <cstdint>
#include <string>
#include <vector>

#include "game/tables/rows.h"

using TableChallenge = Tessel::Excel2Json::Export::TableChallenge;

struct ChallengeInfo {
  std::string Code;
  std::string MissionName;
  int32_t Now = 0;
  int32_t Needed = 0;
  std::string Type;
  int32_t AwardCoin = 0;
  bool finished = false;

  ChallengeInfo() = default;
  explicit ChallengeInfo(const TableChallenge& row);
  float Progress() const { return Now < Needed ? static_cast<float>(Now) / static_cast<float>(Needed) : 1.f; }
};

class ChallengeManager {
public:
  static inline ChallengeManager* Instance = nullptr;

  std::vector<ChallengeInfo> Infos;
  int32_t dayPlayedMusic = -1;
  int32_t weekPlayedMusic = -1;

  ChallengeManager() { Instance = this; }
  ~ChallengeManager() {
    if (Instance == this) Instance = nullptr;
  }
  ChallengeManager(const ChallengeManager&) = delete;
  ChallengeManager& operator=(const ChallengeManager&) = delete;

  int32_t DayPlayedMusic() { return Count("DayPlayedMusic", dayPlayedMusic); }
  void SetDayPlayedMusic(int32_t v) { SetCount("DayPlayedMusic", dayPlayedMusic, v); }
  int32_t WeekPlayedMusic() { return Count("WeekPlayedMusic", weekPlayedMusic); }
  void SetWeekPlayedMusic(int32_t v) { SetCount("WeekPlayedMusic", weekPlayedMusic, v); }
  // A successful play counts for today's and this week's missions.
  void CountCompletedSong();

  // Builds Infos from the stored set, or draws and stores a new one. The missions screen
  // waits a frame after it before filling its cards.
  void Init();
  ChallengeInfo GetMission(const std::string& code) const;
  // The mission of row `id`, or false when the row's name does not begin with prefix.
  bool GetMissionWithType(int32_t id, const std::string& prefix, ChallengeInfo* out) const;
  void FinishChallenge(const std::string& missionName);
  // Index into Infos of the active mission with that name, or -1.
  int Find(const std::string& missionName) const;

private:
  static int32_t Count(const char* key, int32_t& cache);
  static void SetCount(const char* key, int32_t& cache, int32_t v);
  // Parses a stored "code[f],code[f]" set into Infos; false when a code has no row.
  bool Restore(const std::string& stored);
  void DrawDaily();
  void DrawWeekly();
};
