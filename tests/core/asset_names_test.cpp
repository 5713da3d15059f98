// The glossed asset names are the ones the content and the sound manager use.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/core/asset_names.h"
#include "game/music/enum_sound_name.h"

namespace {

// Looks in the build directory, so the content has to be built before this test can pass.
TEST(AssetNamesTest, EverySpriteGlossedIsDrawnIntoTheContent) {
  const std::filesystem::path resources = std::filesystem::path(LB_BINARY_DIR) / "content" / "Resources";
  for (const AssetName& a : asset_names::kSprites) {
    EXPECT_TRUE(std::filesystem::exists(resources / (std::string(a.key) + ".png"))) << a.key;
    EXPECT_EQ(asset_names::Gloss(a.key), a.gloss);
  }
  // An unknown key gives an empty gloss, so callers can ask about any name.
  EXPECT_TRUE(asset_names::Gloss("01.主场景/没有这个").empty());
}

TEST(AssetNamesTest, SoundGlossesFollowTheSoundNamesInOrder) {
  // Must stop the test on a mismatch: the loop indexes the table by enum value and would read past
  // the end of a shorter one.
  ASSERT_EQ(std::size(asset_names::kSounds), static_cast<size_t>(kSoundNameCount));
  for (int i = 0; i < kSoundNameCount; ++i)
    EXPECT_STREQ(asset_names::kSounds[i].key, SoundName(static_cast<EnumSoundName>(i))) << i;
}

}  // namespace
