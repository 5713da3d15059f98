#pragma once
// Draws a song's cover: a gradient and shapes seeded by the song id. No text: every screen
// that shows a cover prints the title and artist beside it.
#include <string>

namespace lb::tools {

struct CoverSpec {
  std::string id;
  int size = 512;
};

// The cover's main hue, 0 to 1, drawn from the id.
double CoverHue(const std::string& id);

// Writes a PNG (through a temporary file renamed into place); throws on failure.
void DrawCover(const CoverSpec& spec, const std::string& pngPath);

}  // namespace lb::tools
