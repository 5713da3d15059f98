/*
 * Turns content paths into textures and sprites, and hands the byte decoder to the asset and
 * download code. Textures are cached by requested path, and every sprite loader here goes through
 * that cache, so sprites of one path share pixels. Shared sprites have a second cache, and
 * ClearTextureResources empties both.
 */
#include "engine/render/texture_resources.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/content/addressables.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/net/download_handler.h"

namespace lb {

namespace {
// The transparent comparator lets find() take a string_view without building a string.
std::map<std::string, std::shared_ptr<Texture2D>, std::less<>>& Cache() {
  static std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> c;
  return c;
}

// The border is part of the key because it is written into the shared sprite; one path with two
// borders needs two sprites.
std::map<std::pair<std::string, float>, std::shared_ptr<Sprite>>& Sprites() {
  static std::map<std::pair<std::string, float>, std::shared_ptr<Sprite>> s;
  return s;
}

std::string Stem(const std::filesystem::path& p) { return p.stem().string(); }
}  // namespace

std::shared_ptr<Texture2D> LoadTextureResource(std::string_view path) {
  if (auto it = Cache().find(path); it != Cache().end()) return it->second;
  auto file = Resources::ResolvePath(path, Resources::TextureExtensions());
  if (!file) {
    Log::Error("Resources: no picture at {0}", path);
    return nullptr;
  }
  auto tex = Texture2D::LoadFile(file->string());
  // Failures are not cached here, so a later call tries the file again.
  if (!tex) return nullptr;
  tex->name = Stem(*file);
  Cache().emplace(std::string(path), tex);
  return tex;
}

// Each call makes a new Sprite, so a caller may change its border without affecting others.
std::shared_ptr<Sprite> LoadSpriteResource(std::string_view path) {
  auto tex = LoadTextureResource(path);
  if (!tex) return nullptr;
  auto s = Sprite::Create(tex);
  s->name = tex->name;
  return s;
}

std::shared_ptr<Sprite> LoadSharedSprite(std::string_view path, float border) {
  auto key = std::make_pair(std::string(path), border);
  if (auto it = Sprites().find(key); it != Sprites().end()) return it->second;
  auto sprite = LoadSpriteResource(path);
  if (sprite) sprite->border = {border, border, border, border};
  // A null result is stored as well, so a failed path and border stays null until the caches are
  // cleared.
  Sprites().emplace(std::move(key), sprite);
  return sprite;
}

std::vector<std::shared_ptr<Sprite>> LoadAllSpriteResources(std::string_view folder) {
  std::vector<std::shared_ptr<Sprite>> out;
  std::string f(folder);
  // The folder name comes from game code, but it still may not climb out of the content.
  if (f.find("..") != std::string::npos || (!f.empty() && f.front() == '/')) {
    Log::Error("Resources: folder {0} is outside the content", folder);
    return out;
  }
  std::filesystem::path dir = Resources::ResourcesDir() / std::filesystem::u8path(f);
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (!e.is_regular_file()) continue;
    std::string ext = e.path().extension().string();
    // The unsigned char cast matters: tolower is undefined for negative values other than EOF.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") files.push_back(e.path());
  }
  // With the error code, a folder that cannot be opened gives a warning and an empty list, not an
  // exception.
  if (ec) Log::Warning("Resources: cannot list {0}: {1}", folder, ec.message());
  // Directory order is unspecified, so sorting makes the result repeatable. Names compare as text:
  // "10.png" comes before "2.png".
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
  for (const auto& p : files) {
    // Folder "ui" or "ui/" with a.png gives "ui/a", the extensionless form that keys the texture
    // cache.
    std::string rel = f.empty() ? Stem(p) : f + (f.back() == '/' ? "" : "/") + Stem(p);
    if (auto s = LoadSpriteResource(rel)) out.push_back(s);
  }
  return out;
}

// Pictures still held elsewhere live on; later loads create separate objects.
void ClearTextureResources() {
  Cache().clear();
  Sprites().clear();
}

namespace render {
// The static initialiser registers both decoders once, however often this is called.
void InstallDecoders() {
  static bool once = [] {
    // Decoding makes CPU pixels only; the backend copy is made on the main thread at draw.
    Addressables::RegisterDecoder<Texture2D>(
        "texture", [](std::span<const std::uint8_t> bytes, const std::string& address) { return Texture2D::LoadBytes(bytes, address); },
        DecodeOn::Worker);
    DownloadHandlerTexture::SetDecoder([](std::span<const uint8_t> bytes, const std::string& name) { return Texture2D::LoadBytes(bytes, name); });
    return true;
  }();
  (void)once;
}
}  // namespace render

}  // namespace lb
