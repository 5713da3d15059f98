/*
 * Checks how Resources turns a path without extension into a file, how it loads text, bytes and
 * JSON, and how the content folder itself is chosen. The first two tests work in a temporary
 * ContentFolder. The last one changes the process-wide setting and the environment variable
 * directly, so it puts both back at its end.
 */
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "tests/content/content_folder.h"

#include <gtest/gtest.h>

namespace lb {
namespace {

TEST(ContentResources, LooksUpTheFileItselfThenEachExtensionInOrder) {
  test::ContentFolder content;
  for (const char* file : {"Resources/TableTool/allInOne.json", "Resources/plain", "Resources/plain.json",
                           "Resources/x.txt", "Resources/x.bytes", "Resources/01.主场景/星星（点亮）.png",
                           "Resources/pic.jpg", "Resources/pic.png", "Resources/sound/click.wav",
                           "Resources/dir/inside.txt", "Resources/dir.json", "outside.json"}) {
    // Each file holds its own path, so loaded content tells which file was picked.
    content.Add(file, file);
  }
  // This file exists, so a null answer shows that absolute paths are refused and not merely
  // missed.
  const std::string absolute = (content.root() / "outside.json").string();
  struct Case {
    const char* path;
    const char* found;  // relative to Resources/, or null
  };
  // Where several files fit, the order decides: the exact name "plain" beats "plain.json", .txt
  // beats .bytes, and .png beats .jpg. The two paths with ".." would reach the real outside.json
  // once .json is added, yet they must find nothing.
  const Case cases[] = {
      {"TableTool/allInOne", "TableTool/allInOne.json"},
      {"plain", "plain"},
      {"x", "x.txt"},
      {"x.bytes", "x.bytes"},
      {"01.主场景/星星（点亮）", "01.主场景/星星（点亮）.png"},
      {"pic", "pic.png"},
      {"sound/click", "sound/click.wav"},
      {"dir", "dir.json"},  // a folder is not the file itself
      {"missing", nullptr},
      {"../outside", nullptr},
      {"dir/../../outside", nullptr},
      {absolute.c_str(), nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto found = Resources::ResolvePath(c.path);
    EXPECT_EQ(Resources::Exists(c.path), c.found != nullptr);
    if (c.found) {
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(*found, content.root() / "Resources" / c.found);
    } else {
      EXPECT_FALSE(found.has_value());
    }
  }
  // Text loads look at text extensions only; a texture's file is found with its own list.
  EXPECT_EQ(Resources::LoadText("x"), "Resources/x.txt");
  // The sound exists as a .wav, which is not among the text extensions.
  EXPECT_EQ(Resources::LoadText("sound/click"), std::nullopt);
  EXPECT_EQ(Resources::ResolvePath("pic", Resources::ClipExtensions()), std::nullopt);
  auto bytes = Resources::LoadBytes("pic");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "Resources/pic.png");
}

TEST(ContentResources, JsonLoadsDropTheByteOrderMarkAndReportWhereTheyBreak) {
  test::ContentFolder content;
  // The keys are out of alphabetical order on purpose: the ordered load must keep channel, b, a,
  // where the default nlohmann object would sort "a" to the front.
  content.Add("Resources/TandriForge_AppConfig.json", "\xEF\xBB\xBF{\"channel\":\"google\",\"b\":1,\"a\":2}");
  content.Add("Resources/Json/AllPoint.json", "{\"EN001\": 1000,\n \"EN002\": }");
  auto config = Resources::LoadJson("TandriForge_AppConfig");
  ASSERT_TRUE(config.has_value());
  EXPECT_EQ((*config)["channel"], "google");
  auto ordered = Resources::LoadOrderedJson("TandriForge_AppConfig");
  ASSERT_TRUE(ordered.has_value());
  EXPECT_EQ(ordered->begin().key(), "channel");
  EXPECT_EQ(std::next(ordered->begin(), 1).key(), "b");
  EXPECT_EQ(Resources::LoadText("TandriForge_AppConfig")->front(), '{');

  LogCapture log;
  EXPECT_EQ(Resources::LoadJson("Json/AllPoint"), std::nullopt);
  // Bytes are counted from 1 and include the newline: the first line takes 16, and the brace
  // standing where a value should be is the 11th on the second, giving 27.
  EXPECT_TRUE(log.Contains("AllPoint.json is not valid JSON at byte 27")) << ::testing::PrintToString(log.Texts());
  // The number is valid JSON grammar but overflows a double, so it is reported with another
  // message, without a byte position.
  content.Add("Resources/huge.json", "{\"EN001\": 1e99999}");
  EXPECT_EQ(Resources::LoadJson("huge"), std::nullopt);
  EXPECT_TRUE(log.Contains("huge.json cannot be read as JSON"));
  EXPECT_EQ(Resources::LoadJson("Json/Missing"), std::nullopt);
  EXPECT_TRUE(log.Contains("\"Json/Missing\" not found"));
}

TEST(ContentResources, TheContentFolderIsTheSettingThenTheEnvironmentThenBesideTheExecutable) {
  // The setting outranks the other sources, so it must be cleared before they can be seen.
  Resources::SetContentDir({});
  const char* saved = std::getenv("LANEBEAT_CONTENT_DIR");
  // Copied because the pointer from getenv may not survive the changes to the environment below.
  std::string keep = saved ? saved : "";
  ::unsetenv("LANEBEAT_CONTENT_DIR");
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  // The folder sits beside the executable's own directory: /w/bin/tests gives /w/content.
  EXPECT_EQ(Resources::ContentDir(), (exe.parent_path().parent_path() / "content").lexically_normal());
  ::setenv("LANEBEAT_CONTENT_DIR", "/srv/lanebeat/content", 1);
  EXPECT_EQ(Resources::ContentDir(), "/srv/lanebeat/content");
  // The variable is still set here, which shows that the setting wins over it.
  Resources::SetContentDir("/opt/content");
  EXPECT_EQ(Resources::ContentDir(), "/opt/content");
  EXPECT_EQ(Resources::ResourcesDir(), "/opt/content/Resources");
  Resources::SetContentDir({});
  // A variable that was absent is removed again, not left behind as an empty one.
  saved ? ::setenv("LANEBEAT_CONTENT_DIR", keep.c_str(), 1) : ::unsetenv("LANEBEAT_CONTENT_DIR");
}

}  // namespace
}  // namespace lb
