#include "game/music/asset_decoders.h"

#include "engine/audio/audio_clip.h"
#include "engine/content/addressables.h"
#include "engine/net/download_handler.h"
#include "engine/render/texture.h"

namespace MusicAssetDecoders {

void Install() {
  // A packaged clip is named after the last part of its address ("Sound/按钮点击").
  lb::Addressables::RegisterDecoder<lb::AudioClip>("audio", [](std::span<const uint8_t> bytes, const std::string& address) {
    std::string error;
    auto clip = lb::AudioClip::Decode(address.substr(address.find_last_of('/') + 1), bytes, {}, error);
    if (!clip) throw std::runtime_error(address + ": " + error);
    return clip;
  });
  lb::Addressables::RegisterDecoder<lb::Texture2D>("texture", [](std::span<const uint8_t> bytes, const std::string& address) {
    return lb::Texture2D::LoadBytes(bytes, address);
  });
  if (!lb::DownloadHandlerTexture::HasDecoder())
    lb::DownloadHandlerTexture::SetDecoder(
        [](std::span<const uint8_t> bytes, const std::string& name) { return lb::Texture2D::LoadBytes(bytes, name); });
}

}  // namespace MusicAssetDecoders
