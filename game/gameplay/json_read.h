#pragma once
// The beat-map parser object: every caller makes a fresh one per parse and reads rhythms.
#include <string>

#include "game/gameplay/rhythm.h"

class JsonRead {
public:
  RhythmList rhythms;
  std::string localPath;
  std::string readData;

  // Replaces rhythms with the entries of the text; throws BeatMapError.
  void ParseENJsonToObj(const std::string& jsonStr);
  // The whole text of the persistent-data folder's path followed directly by url; a file
  // that cannot be read throws std::runtime_error naming it.
  std::string ReadJsonDataByLocal(const std::string& url);
  // The packaged text asset at resource path url (empty when there is none, logged).
  std::string ReadJsonDataByResources(const std::string& url);
};
