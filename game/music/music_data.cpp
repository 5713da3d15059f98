#include "game/music/music_data.h"

#include "engine/storage/encrypted_prefs.h"
#include "engine/storage/player_prefs.h"

namespace {

bool ReadFlag(const std::string& key) { return lb::PlayerPrefs::GetInt(key, 0) == 1; }

// The grow-only rule: a value not above the cached one is not written.
void WriteIfGreater(const std::string& key, int32_t& cache, int32_t value) {
  cache = lb::EncryptedPrefs::GetInt(key, 0);
  if (value <= cache) return;
  cache = value;
  lb::EncryptedPrefs::SetInt(key, value);
}

}  // namespace

MusicData::MusicData(std::string musicId) : MusicId(std::move(musicId)) {}

bool MusicData::IsUnlock() { return isUnlock_ = ReadFlag(MusicId + "unLockState"); }
void MusicData::SetIsUnlock(bool value) {
  isUnlock_ = value;
  lb::PlayerPrefs::SetInt(MusicId + "unLockState", value ? 1 : 0);
}
bool MusicData::IsLike() { return isLike_ = ReadFlag(MusicId + "isLike"); }
void MusicData::SetIsLike(bool value) {
  isLike_ = value;
  lb::PlayerPrefs::SetInt(MusicId + "isLike", value ? 1 : 0);
}
int32_t MusicData::Score() { return score_ = lb::EncryptedPrefs::GetInt(MusicId + "totalPoint", 0); }
void MusicData::SetScore(int32_t value) { WriteIfGreater(MusicId + "totalPoint", score_, value); }
int32_t MusicData::StarNum() { return starNum_ = lb::EncryptedPrefs::GetInt(MusicId + "starNum", 0); }
void MusicData::SetStarNum(int32_t value) { WriteIfGreater(MusicId + "starNum", starNum_, value); }
int32_t MusicData::FinishNum() { return finishNum_ = lb::EncryptedPrefs::GetInt(MusicId + "finishNum", 0); }
void MusicData::SetFinishNum(int32_t value) { WriteIfGreater(MusicId + "finishNum", finishNum_, value); }
int32_t MusicData::PlayNum() { return playNum_ = lb::EncryptedPrefs::GetInt(MusicId + "playNum", 0); }
void MusicData::SetPlayNum(int32_t value) { WriteIfGreater(MusicId + "playNum", playNum_, value); }

void MusicData::Refresh() {
  IsUnlock();
  IsLike();
  Score();
  StarNum();
  FinishNum();
  PlayNum();
}
