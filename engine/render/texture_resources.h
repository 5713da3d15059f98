#pragma once
// Pictures from the packaged content: by resource path (".png"/".jpg" found like every
// resource), from a whole folder, and through the addressable loader and web downloads,
// which both learn here how bytes become a texture.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/texture.h"

namespace lb {

// Cached by path; a missing or broken picture gives null and a log line naming it.
std::shared_ptr<Texture2D> LoadTextureResource(std::string_view path);
std::shared_ptr<Sprite> LoadSpriteResource(std::string_view path);
// One sprite per picture and border, shared by every image that shows it (so do not change
// it); cached with the textures, a missing picture logged once.
std::shared_ptr<Sprite> LoadSharedSprite(std::string_view path, float border = 0);
// Every picture directly in a resource folder, in name order, each named by its file stem.
std::vector<std::shared_ptr<Sprite>> LoadAllSpriteResources(std::string_view folder);
// Forgets cached pictures (content folder changed, tests).
void ClearTextureResources();

namespace render {
// Registers the "texture" decoder of the addressable loader and of texture downloads.
void InstallDecoders();
}

}  // namespace lb
