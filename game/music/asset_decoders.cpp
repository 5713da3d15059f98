/*
 * Turns raw bytes into clips and textures and registers the decoders with the engine. DecodeClip
 * and DecodeCover check for wholeness first and report through problem, while the registered audio
 * decoder turns that text into an exception.
 */
#include "game/music/asset_decoders.h"

#include <stdexcept>

#include "engine/content/addressables.h"
#include "engine/net/download_handler.h"
#include "engine/render/texture.h"
#include "game/music/asset_checks.h"

namespace MusicAssetDecoders {

lb::AudioClipPtr DecodeClip(const std::string& name, std::span<const uint8_t> bytes, std::string& problem) {
  // This also clears any old text in problem, so it is empty after a successful decode.
  problem = AssetChecks::AudioProblem(bytes);
  if (!problem.empty()) return nullptr;
  std::string error;
  auto clip = lb::AudioClip::Decode(name, bytes, {}, error);
  if (!clip) problem = "the audio cannot be decoded: " + error;
  return clip;
}

std::shared_ptr<lb::Texture2D> DecodeCover(const std::string& name, std::span<const uint8_t> bytes, std::string& problem) {
  problem = AssetChecks::PictureProblem(bytes);
  if (!problem.empty()) return nullptr;
  auto texture = lb::Texture2D::LoadBytes(bytes, name);
  if (!texture) problem = "the bytes are not a picture that can be decoded";
  else texture->name = name;
  return texture;
}

void Install() {
  // A packaged clip is named after the last part of its address ("Sound/按钮点击").
  lb::Addressables::RegisterDecoder<lb::AudioClip>("audio", [](std::span<const uint8_t> bytes, const std::string& address) {
    std::string problem;
    // An address without a slash is used whole: find_last_of gives npos, and npos + 1 wraps to 0.
    auto clip = DecodeClip(address.substr(address.find_last_of('/') + 1), bytes, problem);
    if (!clip) throw std::runtime_error(address + ": " + problem);
    return clip;
  });
  lb::Addressables::RegisterDecoder<lb::Texture2D>("texture", [](std::span<const uint8_t> bytes, const std::string& address) {
    return lb::Texture2D::LoadBytes(bytes, address);
  });
  // A download decoder that is already set stays in place, unlike the two registrations above.
  if (!lb::DownloadHandlerTexture::HasDecoder())
    lb::DownloadHandlerTexture::SetDecoder(
        [](std::span<const uint8_t> bytes, const std::string& name) { return lb::Texture2D::LoadBytes(bytes, name); });
}

}  // namespace MusicAssetDecoders
