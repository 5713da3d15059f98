#pragma once
// Whether bytes that claim to be a song's audio, cover or beat map are whole and usable. A
// body cut short without a length, a login page or random bytes answered with 200 must not
// become a cache entry: each check answers the problem in words, or empty when there is none.
#include <cstdint>
#include <span>
#include <string>

namespace AssetChecks {

// Ogg and WAV are walked to their end (a cut-off file decodes as a shorter song, so the
// decoder alone cannot tell); other formats are left to the decoder.
std::string AudioProblem(std::span<const uint8_t> bytes);
// PNG must end with its IEND chunk and JPEG with its end marker.
std::string PictureProblem(std::span<const uint8_t> bytes);
// A beat map is a JSON array with at least one entry.
std::string BeatMapProblem(const std::string& text);

}  // namespace AssetChecks
