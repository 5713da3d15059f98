#include "game/music/next_song_selector.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/storage/encrypted_prefs.h"

NextSongSelector::NextSongSelector(const std::vector<MusicInfoPtr>& musicInfos) {
  for (const auto& m : musicInfos)
    if (m) Songs.push_back(m->musicId);
}

int NextSongSelector::CalculateIndex(int index, int count) {
  if (count <= 0) return 0;
  int r = index % count;
  return r < 0 ? r + count : r;
}

std::string NextSongSelector::GetNextSong(const std::string& musicId, bool getStillLocker) const {
  const int count = static_cast<int>(Songs.size());
  if (count == 0) return getStillLocker ? AllSongsComplete : std::string();
  auto it = std::find(Songs.begin(), Songs.end(), musicId);
  const int start = it == Songs.end() ? 0 : static_cast<int>(it - Songs.begin()) + 1;
  const int threshold = getStillLocker ? 0 : 1;
  for (int i = 0; i < count; ++i) {
    const std::string& id = Songs[static_cast<size_t>(CalculateIndex(start + i, count))];
    if (lb::EncryptedPrefs::GetInt(id, -1) < threshold) return id;
  }
  if (getStillLocker) return AllSongsComplete;
  return Songs[static_cast<size_t>(lb::Random::Range(0, count))];
}
