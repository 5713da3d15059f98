// Pictures from the packaged content folder: by path, by folder, and by address.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>

#include "engine/content/addressables.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/render/texture_resources.h"
#include "engine/storage/background_worker.h"
#include <gtest/gtest.h>

namespace lb {
namespace {

namespace fs = std::filesystem;

// Writes an opaque 4 x 4 picture of one colour, making its folders first. Channels of 0 and 1
// become exactly 0 and 255, so the tests can compare the pure colours read back without a
// tolerance.
void WritePng(const fs::path& p, Color c) {
  fs::create_directories(p.parent_path());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, static_cast<uint8_t>(c.r * 255), static_cast<uint8_t>(c.g * 255), static_cast<uint8_t>(c.b * 255), 255));
  IMG_SavePNG(s, p.string().c_str());
  SDL_FreeSurface(s);
}

TEST(TextureResourcesTest, LoadsByPathFolderAndAddress) {
  fs::path root = fs::path(LB_BINARY_DIR) / "texture_resources_fixture";
  // Files left by an earlier run would change the count that the folder load checks.
  fs::remove_all(root);
  WritePng(root / "Resources" / "22flags" / "US.png", Color::Blue());
  WritePng(root / "Resources" / "22flags" / "Aearth.png", Color::Green());
  WritePng(root / "aa" / "covers" / "EN001.png", Color::Red());
  // The stream is a temporary, closed at the end of this statement, so the catalog is fully on
  // disk before it is reloaded.
  std::ofstream(root / "aa" / "catalog.json")
      << R"({"entries":[{"address":"Cover/EN001","file":"covers/EN001.png","type":"texture","labels":["Cover"]}]})";
  Resources::SetContentDir(root);
  Addressables::ReloadCatalog();
  // Pictures cached from another content folder must not answer for the fixture's paths.
  ClearTextureResources();
  render::InstallDecoders();

  auto us = LoadSpriteResource("22flags/US");
  ASSERT_TRUE(us);
  EXPECT_EQ(us->name, "US");
  EXPECT_EQ(us->texture()->GetPixel(1, 1), Color::Blue());
  EXPECT_EQ(LoadTextureResource("22flags/US"), us->texture());  // cached
  EXPECT_FALSE(LoadSpriteResource("22flags/XX"));
  auto all = LoadAllSpriteResources("22flags");
  // US.png was written first, yet Aearth comes first here: the results are in name order.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->name, "Aearth");
  EXPECT_EQ(all[1]->name, "US");
  // A path that climbs out of the content folder yields nothing.
  EXPECT_TRUE(LoadAllSpriteResources("../..").empty());

  Engine engine;
  // Decoding runs on the worker; each frame waits for it so the test does not race it.
  engine.AddHook(FramePhase::FrameStart, [] { BackgroundWorker::WaitIdle(); });
  auto h = Addressables::LoadAsync("Cover/EN001", "texture");
  ASSERT_TRUE(engine.RunUntil([&] { return h.IsDone(); }, 5));
  auto tex = h.Result<Texture2D>();
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->GetPixel(0, 0), Color::Red());
  Addressables::Release(h);
  // The content folder and the catalog are static state that outlives the test, so both are put
  // back for whatever runs next.
  Resources::SetContentDir({});
  Addressables::ReloadCatalog();
}

}  // namespace
}  // namespace lb
