/*
 * Encodes PCM to Ogg Vorbis in a temporary file, reads it back, rewrites the stream serial in its
 * pages and moves it to the target path. The two public writers differ in how they lay out the
 * samples and share one routine for the rest. Patching comes after encoding because the library
 * picks the serial itself, and a changed page needs a new checksum.
 */
#include "tools/synth/ogg_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lb::synth {
namespace {

// Builds the table for the Ogg page checksum, a CRC taken from the top bit down without
// reflection. Entry 1 shifts up to the top bit in seven rounds and becomes 0x04C11DB7 in the
// eighth.
const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
      t[i] = r;
    }
    return t;
  }();
  return table;
}

void WriteFrames(const std::string& path, const float* interleaved, sf_count_t frames, int channels, int rate,
                 unsigned serial, double quality) {
  std::filesystem::path target(path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
  std::string tmp = path + ".tmp";
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open(tmp.c_str(), SFM_WRITE, &info);
  if (!f) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
  sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
  // The Vorbis encoder behind libsndfile crashes on very large single writes: feed it blocks.
  sf_count_t written = 0;
  while (written < frames) {
    sf_count_t n = std::min<sf_count_t>(4096, frames - written);
    sf_count_t w = sf_writef_float(f, interleaved + written * channels, n);
    if (w != n) break;
    written += w;
  }
  // Closing comes before the check, so the handle is released on a short write too; the error then
  // leaves the target untouched.
  sf_close(f);
  if (written != frames) throw std::runtime_error(path + ": short write");
  std::string bytes;
  {
    std::ifstream in(tmp, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    bytes = ss.str();
  }
  FixOggSerial(bytes, serial);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(path + ": write failed");
  }
  std::filesystem::rename(tmp, target);
}

}  // namespace

void FixOggSerial(std::string& bytes, unsigned serial) {
  size_t pos = 0;
  // Walks page by page: a 27-byte header, a table of segment sizes, then the body. Sizes of 255
  // and 10 give 27 + 2 + 265 = 294 bytes to the next page. A missing marker or a page cut short
  // ends the walk and leaves the rest as it is.
  while (pos + 27 <= bytes.size() && bytes.compare(pos, 4, "OggS") == 0) {
    auto* p = reinterpret_cast<unsigned char*>(bytes.data() + pos);
    size_t segments = p[26];
    if (pos + 27 + segments > bytes.size()) break;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += p[27 + i];
    size_t len = 27 + segments + body;
    if (pos + len > bytes.size()) break;
    for (int i = 0; i < 4; ++i) p[14 + i] = static_cast<unsigned char>(serial >> (8 * i));
    // The checksum covers the new serial and counts its own field as zero, so both are written
    // before the sum is taken.
    for (int i = 0; i < 4; ++i) p[22 + i] = 0;
    uint32_t crc = 0;
    for (size_t i = 0; i < len; ++i) crc = (crc << 8) ^ CrcTable()[((crc >> 24) & 0xFF) ^ p[i]];
    for (int i = 0; i < 4; ++i) p[22 + i] = static_cast<unsigned char>(crc >> (8 * i));
    pos += len;
  }
}

void WriteOgg(const std::string& path, const Stereo& pcm, unsigned serial, double quality) {
  std::vector<float> inter(pcm.Frames() * 2);
  for (size_t i = 0; i < pcm.Frames(); ++i) {
    inter[2 * i] = pcm.left[i];
    inter[2 * i + 1] = pcm.right[i];
  }
  WriteFrames(path, inter.data(), static_cast<sf_count_t>(pcm.Frames()), 2, pcm.rate, serial, quality);
}

void WriteOggMono(const std::string& path, const std::vector<float>& pcm, int rate, unsigned serial, double quality) {
  WriteFrames(path, pcm.data(), static_cast<sf_count_t>(pcm.size()), 1, rate, serial, quality);
}

}  // namespace lb::synth
