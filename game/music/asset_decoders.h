#pragma once
// How packaged and downloaded bytes become clips and textures for the catalogue. Every loader
// installs them; installing again replaces them with the same.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/audio/audio_clip.h"

namespace lb {
class Texture2D;
}

namespace MusicAssetDecoders {
void Install();
// The one place where a song's audio bytes, packaged or downloaded, become a clip: checked
// to be whole, then decoded. Null with the reason in `problem`. Runs on the worker.
lb::AudioClipPtr DecodeClip(const std::string& name, std::span<const uint8_t> bytes, std::string& problem);
// A cover's bytes as a texture named `name`: checked to be whole, then decoded.
std::shared_ptr<lb::Texture2D> DecodeCover(const std::string& name, std::span<const uint8_t> bytes, std::string& problem);
}  // namespace MusicAssetDecoders
