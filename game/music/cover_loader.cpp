/*
 * Holds cover textures by song id, answering at once for a held one and otherwise passing the
 * request to the shared cached loader, which calls back on success or failure.
 */
#include "game/music/cover_loader.h"

#include "game/music/asset_decoders.h"

namespace {
// With no packaged type, Load never takes its packaged branch; the false means a download leaves a
// texture already held in place.
constexpr AssetKind<std::shared_ptr<lb::Texture2D>> kCover{"cover", &DownloadLimits::coverBytes, &MusicAssetDecoders::DecodeCover,
                                                          nullptr, false};
}  // namespace

CoverLoader::CoverLoader() : cache_(kCover, Textures, _httpLoaderState, nullptr) { MusicAssetDecoders::Install(); }

bool CoverLoader::HasTextures(const std::string& id) const { return cache_.Holds(id); }

std::shared_ptr<lb::Texture2D> CoverLoader::GetTexture(const std::string& id) const {
  auto it = Textures.find(id);
  return it == Textures.end() ? nullptr : it->second;
}

void CoverLoader::LoadTextureAsync(CoverInfo info, Success success, Fail fail) {
  const std::string id = info.MusicId;
  if (HasTextures(id)) {
    if (success) success(GetTexture(id));
    return;
  }
  // Covers always come from the content host.
  cache_.Load({id, AddressType::Http, info.HttpPath, info.CachePath, {}}, std::move(success), std::move(fail));
}
