/*
 * Loads beat-map text from a file or a packaged asset and parses it into rhythms.
 */
#include "game/gameplay/json_read.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/content/resources.h"
#include "engine/core/application.h"
#include "game/gameplay/beat_map.h"

// The list is assigned only after Parse returns, so a throw leaves the old rhythms in place.
void JsonRead::ParseENJsonToObj(const std::string& jsonStr) { rhythms = BeatMap::Parse(jsonStr); }

std::string JsonRead::ReadJsonDataByLocal(const std::string& url) {
  // The two parts are joined as they are, with no separator added.
  const std::string path = lb::Application::persistentDataPath() + url;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  return text.str();
}

std::string JsonRead::ReadJsonDataByResources(const std::string& url) {
  return lb::Resources::LoadText(url).value_or(std::string());
}
