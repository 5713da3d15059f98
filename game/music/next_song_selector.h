#pragma once
// Chooses the song after another: the next one, in catalogue order, that the player has not
// finished (or, on request, not even unlocked yet).
#include <string>
#include <vector>

#include "game/music/music_info.h"

class NextSongSelector {
public:
  static constexpr const char* AllSongsComplete = "AllSongsComplete";

  explicit NextSongSelector(const std::vector<MusicInfoPtr>& musicInfos);

  std::vector<std::string> Songs;
  int Index = 0;

  std::string GetNextSong(const std::string& musicId, bool getStillLocker = false) const;
  static int CalculateIndex(int index, int count);
};
