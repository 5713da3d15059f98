#pragma once
// The developer speed report: the track speed and tightest gap of every song, one line a
// song, so that a catalogue's speeds can be compared. Nothing in the game calls it.
// The names kept from the design (and the Chinese ones) are glossed in game/NAMES.md.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/addressables.h"
#include "engine/core/routine.h"
#include "game/core/mono_singleton.h"
#include "game/gameplay/rhythm.h"
#include "game/music/music_info.h"

class MusicJsonLoader;
class MusicJsonInfo;

class CalculateSpeed : public MonoSingleton<CalculateSpeed> {
public:
  RhythmList rhythms;
  std::string musicId;
  float minTime = 0;    // s
  float min_speed = 0;  // the level director's sliderHeight / minTime
  std::string str;      // the report so far
  std::unordered_map<std::string, lb::AssetHandle> _localState;

  // Parses the beat map and sets minTime and min_speed; throws BeatMapError.
  void setJson(const std::string& json);
  // The level's tightest-gap rule, except that a "tag04" counts as a landing here.
  static float minTimeCount(const RhythmList& rhythms);

  // Over catalogue records through the beat-map loader; one line per song that loads.
  lb::Routine Calculate(std::vector<MusicInfoPtr> list, MusicJsonLoader* loader, std::vector<MusicJsonInfo> infos);
  // Over packaged beat maps named "XXNNN...": the id is the name's first five characters.
  struct LocalRecord {
    std::string Name, LoadPath;
  };
  lb::Routine Calculate(std::vector<LocalRecord> list);
  // Over beat-map texts already read (files a developer names); the same lines.
  void CalculateTexts(const std::vector<std::pair<std::string, std::string>>& idAndText);

  // Songs whose beat map did not load or parse (each also logged): their line is left out.
  std::vector<std::string> failed;

private:
  void AppendLine();
  void TakeLoad(bool loaded, const std::string& text, const char* whyNot);
  void Finish();
};
