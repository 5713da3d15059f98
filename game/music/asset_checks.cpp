/*
 * Finds cut-off files by walking their container structure, without decoding sound or pixels; beat
 * maps are parsed in full. The audio and picture checks choose a walker by the leading bytes. An
 * unknown format gives an empty answer, which means only that no problem was found here.
 */
#include "game/music/asset_checks.h"

#include <cstring>

#include "game/gameplay/beat_map.h"

namespace AssetChecks {
namespace {

// The length comes from strlen, so a magic with a zero byte would be compared only up to it.
bool StartsWith(std::span<const uint8_t> b, const char* magic, size_t at = 0) {
  const size_t n = std::strlen(magic);
  return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
}

// The top byte is widened before the shift, since 0x80 or more shifted by 24 does not fit a signed
// int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint32_t Be32(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

std::string OggProblem(std::span<const uint8_t> b) {
  size_t at = 0;
  bool ended = false;
  while (at < b.size()) {
    if (!StartsWith(b, "OggS", at)) return "the Ogg stream has bytes that are not an Ogg page at byte " + std::to_string(at);
    if (b.size() < at + 27) return "the Ogg stream is cut short inside a page header";
    const uint8_t type = b[at + 5];
    const size_t segments = b[at + 26];
    if (b.size() < at + 27 + segments) return "the Ogg stream is cut short inside a page header";
    size_t body = 0;
    // The body length is the sum of the segment table: entries 255 and 10 make a page of 27 + 2 +
    // 265 = 294 bytes.
    for (size_t i = 0; i < segments; ++i) body += b[at + 27 + i];
    at += 27 + segments + body;
    if (at > b.size()) return "the Ogg stream is cut short inside its last page";
    // Bit 0x04 marks the end of a stream. Each page overwrites the flag, so the last page decides.
    ended = (type & 0x04) != 0;
  }
  return ended ? std::string() : "the Ogg stream is cut short (its last page does not end the stream)";
}

std::string WavProblem(std::span<const uint8_t> b) {
  if (b.size() < 12) return "the WAV file is cut short inside its header";
  const uint32_t riff = Le32(b.data() + 4);
  // 0 and all ones mark a stream written without knowing its length.
  if (riff == 0 || riff == 0xffffffffu) return {};
  // The RIFF size leaves out the first 8 bytes: a size of 36 needs 44 bytes. Extra bytes at the
  // end are accepted.
  if (static_cast<uint64_t>(riff) + 8 > b.size())
    return "the WAV file is cut short: " + std::to_string(b.size()) + " of " + std::to_string(static_cast<uint64_t>(riff) + 8) + " bytes";
  return {};
}

std::string PngProblem(std::span<const uint8_t> b) {
  size_t at = 8;
  while (at + 12 <= b.size()) {
    const uint64_t length = Be32(b.data() + at);
    const bool end = std::memcmp(b.data() + at + 4, "IEND", 4) == 0;
    // A chunk is its data plus 12 bytes for length, type and checksum. Bytes after IEND are not
    // looked at.
    at += 12 + length;
    if (end) return at <= b.size() ? std::string() : "the PNG picture is cut short";
  }
  return "the PNG picture is cut short (no end chunk)";
}

}  // namespace

std::string AudioProblem(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return "the audio file is empty";
  if (StartsWith(bytes, "OggS")) return OggProblem(bytes);
  if (StartsWith(bytes, "RIFF") && StartsWith(bytes, "WAVE", 8)) return WavProblem(bytes);
  return {};
}

std::string PictureProblem(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return "the picture file is empty";
  if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) return PngProblem(bytes);
  if (bytes.size() >= 2 && bytes[0] == 0xff && bytes[1] == 0xd8) {
    size_t end = bytes.size();
    while (end > 2 && bytes[end - 1] == 0) --end;  // padding after the end marker
    // At least 4 bytes are needed, so that the start and end markers do not overlap.
    if (end < 4 || bytes[end - 2] != 0xff || bytes[end - 1] != 0xd9) return "the JPEG picture is cut short (no end marker)";
  }
  return {};
}

std::string BeatMapProblem(const std::string& text) {
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return "the beat map is empty";
  try {
    if (BeatMap::Parse(text).empty()) return "the beat map holds no entries";
  } catch (const std::exception& e) {
    return std::string("the beat map cannot be read: ") + e.what();
  }
  return {};
}

}  // namespace AssetChecks
