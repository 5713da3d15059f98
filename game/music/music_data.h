#pragma once
// One song's player record, kept in the stored settings under keys made from the song id.
// Each read refreshes the cached copy from the store; scores and counters only grow.
#include <cstdint>
#include <string>

class MusicData {
public:
  explicit MusicData(std::string musicId);

  const std::string MusicId;

  bool IsUnlock();
  void SetIsUnlock(bool value);
  bool IsLike();
  void SetIsLike(bool value);
  int32_t Score();
  void SetScore(int32_t value);
  int32_t StarNum();
  void SetStarNum(int32_t value);
  int32_t FinishNum();
  void SetFinishNum(int32_t value);
  int32_t PlayNum();
  void SetPlayNum(int32_t value);

  // Reads all six values into the cache.
  void Refresh();

private:
  bool isUnlock_ = false, isLike_ = false;
  int32_t score_ = 0, starNum_ = 0, finishNum_ = 0, playNum_ = 0;
};
