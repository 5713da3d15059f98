#pragma once
// Draws a song's cover: a gradient and shapes seeded by the song id, with title and artist.
#include <string>

namespace lb::tools {

struct CoverSpec {
  std::string id, title, artist;
  int size = 512;
};

// Writes a PNG (through a temporary file renamed into place); throws on failure.
void DrawCover(const CoverSpec& spec, const std::string& pngPath);

}  // namespace lb::tools
