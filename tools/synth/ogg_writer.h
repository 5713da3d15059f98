#pragma once
// Writes PCM as OGG Vorbis through libsndfile, byte-for-byte the same on every build.
#include <string>

#include "tools/synth/render.h"

namespace lb::synth {

// Writes to a temporary file and renames it into place. `serial` replaces the random stream
// serial number libsndfile picks, so repeated builds give identical files. Throws on failure.
void WriteOgg(const std::string& path, const Stereo& pcm, unsigned serial, double quality = 0.4);
void WriteOggMono(const std::string& path, const std::vector<float>& pcm, int rate, unsigned serial,
                  double quality = 0.5);

// Sets every page's serial number and recomputes the page checksums in place.
void FixOggSerial(std::string& bytes, unsigned serial);

}  // namespace lb::synth
