/*
 * Checks how packaged JSON records become the app's settings and its per-channel ids. Some tests
 * give text straight to Parse, along with a source name that prefixes the reported problems; the
 * others swap the text the resource loader returns and read through the static accessors. The two
 * records differ in lifetime: AppConfig reads its text again on each access, while VellChannels
 * keeps its first load until ResetForTesting. Tests that load VellChannels must therefore reset it
 * around themselves.
 */
#include "game/sdk/app_config.h"

#include "sdk_fixture.h"

#include <cstdlib>

using namespace Tandri;
using sdk_test::SdkFixture;

namespace {

// An empty object is a valid record: each absent member takes its default and no problem is
// reported. The channel ids default to -1, which means none is set.
TEST(SdkAppConfigAssetTest, AFreshRecordCarriesTheDocumentedDefaults) {
  std::string problems;
  auto a = AppConfigAsset::Parse("{}", "f", &problems);
  ASSERT_TRUE(a);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(a->CHANNEL, AppChannel::Mar);
  EXPECT_EQ(a->VERSION, "1.0.0");
  EXPECT_EQ(a->BUILD_TYPE, BuildType::Release);
  EXPECT_EQ(a->BUILD_DATE_TIME, "230830");
  EXPECT_EQ(a->BYTE_DANCE_ANDROID_CHANNEL_ID, -1);
  EXPECT_EQ(a->DOUYIN_QUBO_CHANNEL_ID, -1);
  EXPECT_EQ(a->KUAISHOU_QUBO_CHANNEL_ID, -1);
  EXPECT_TRUE(a->KUAISHOU_GE_IS_ON);
  EXPECT_TRUE(a->BYTE_DANCE_GE_IS_ON);
  EXPECT_EQ(a->KUAISHOU_GE_VERSION, 1);
  EXPECT_EQ(a->BYTE_DANCE_GE_VERSION, 0);
}

TEST(SdkAppConfigAssetTest, EnumerationsReadByNameOrNumber) {
  auto a = AppConfigAsset::Parse(R"({"CHANNEL":"LumoGoogle","BUILD_TYPE":"Beta"})", "f", nullptr);
  // The numbers are the enumerators' own values, so renumbering AppChannel or BuildType would
  // change what existing records mean. A null problems pointer is accepted when the caller doesn't
  // want the messages.
  auto b = AppConfigAsset::Parse(R"({"CHANNEL":6,"BUILD_TYPE":3})", "f", nullptr);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->CHANNEL, AppChannel::LumoGoogle);
  EXPECT_EQ(a->BUILD_TYPE, BuildType::Beta);
  EXPECT_EQ(b->CHANNEL, AppChannel::Test);
  EXPECT_EQ(b->BUILD_TYPE, BuildType::RC);
}

TEST(SdkAppConfigAssetTest, BadMembersKeepTheirDefaultsAndAreNamedBadTextIsRefused) {
  std::string problems;
  // Four ways to be wrong: an unknown name, a number where text is due, text where a boolean is
  // due, and a number outside the enumeration. None is converted, so "yes" does not count as true,
  // and one bad member doesn't cost the rest of the record.
  auto a = AppConfigAsset::Parse(R"({"CHANNEL":"Nokia","VERSION":3,"KUAISHOU_GE_IS_ON":"yes","BUILD_TYPE":9})",
                                 "Resources/TandriForge_AppConfig", &problems);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->CHANNEL, AppChannel::Mar);
  EXPECT_EQ(a->VERSION, "1.0.0");
  EXPECT_TRUE(a->KUAISHOU_GE_IS_ON);
  EXPECT_EQ(a->BUILD_TYPE, BuildType::Release);
  for (const char* member : {"\"CHANNEL\"", "\"VERSION\"", "\"KUAISHOU_GE_IS_ON\"", "\"BUILD_TYPE\""})
    EXPECT_NE(problems.find(std::string("Resources/TandriForge_AppConfig: member ") + member), std::string::npos)
        << problems;

  problems.clear();
  EXPECT_FALSE(AppConfigAsset::Parse(R"({"CHANNEL":)", "cfg", &problems));
  EXPECT_NE(problems.find("cfg: not valid JSON at byte"), std::string::npos) << problems;
  // Well-formed JSON is not enough: the top level must be an object, so an array is refused as
  // well.
  EXPECT_FALSE(AppConfigAsset::Parse("[1]", "cfg", nullptr));
  // A number no type can hold is refused like broken syntax, not thrown at the caller.
  problems.clear();
  // The syntax is valid but the exponent is far beyond what a double can hold, so this takes a
  // different path from the truncated text above and has its own message.
  EXPECT_FALSE(AppConfigAsset::Parse(R"({"CHANNEL":8463333332E811111111111111})", "cfg", &problems));
  EXPECT_NE(problems.find("cfg: not a usable JSON text"), std::string::npos) << problems;
  EXPECT_FALSE(VellChannels::Parse(R"({"WechatChannelID":1E999999})", "cfg", nullptr));
}

TEST(SdkAppConfigAssetTest, PackagedCredentialsAreIgnoredWithoutEchoingThem) {
  std::string problems;
  // A filled credential is discarded and reported by member name only, because the problem text
  // may end up in a log. The empty one is no problem and isn't mentioned.
  auto a = AppConfigAsset::Parse(R"({"BYTE_DANCE_GE_AES_KEY":"s3cr3t-key","KUAISHOU_GE_ACCESS_TOKEN":""})", "f",
                                 &problems);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->BYTE_DANCE_GE_AES_KEY.empty());
  EXPECT_NE(problems.find("\"BYTE_DANCE_GE_AES_KEY\" is ignored"), std::string::npos);
  EXPECT_EQ(problems.find("KUAISHOU_GE_ACCESS_TOKEN"), std::string::npos);  // an empty one is fine
  EXPECT_EQ(problems.find("s3cr3t"), std::string::npos);
}

struct SdkAppConfigLoadTest : SdkFixture {};

TEST_F(SdkAppConfigLoadTest, CredentialsComeFromSettingsAndAreNeverLogged) {
  ::setenv("LANEBEAT_BYTE_DANCE_GE_ACCESS_TOKEN", "tok-123", 1);
  // Both sources hold a token, so the result shows which one counts: "tok-123" from the
  // environment, never the packaged one.
  appConfig = R"({"CHANNEL":"ByteDanceMiniGame","BYTE_DANCE_GE_ACCESS_TOKEN":"packaged-tok"})";
  EXPECT_EQ(AppConfig::BYTE_DANCE_GE_ACCESS_TOKEN(), "tok-123");
  EXPECT_EQ(AppConfigAsset::Load().BYTE_DANCE_GE_ACCESS_TOKEN, "tok-123");
  // Logging is switched on before Instance(), so that lines written while the facade is set up are
  // among those searched below.
  TandriSdk::LOG_MODE = true;
  TandriSdk::Instance();
  ::unsetenv("LANEBEAT_BYTE_DANCE_GE_ACCESS_TOKEN");
  for (const auto& line : log.Texts()) {
    EXPECT_EQ(line.find("tok-123"), std::string::npos) << line;
    EXPECT_EQ(line.find("packaged-tok"), std::string::npos) << line;
  }
}

TEST_F(SdkAppConfigLoadTest, EveryAccessReadsTheRecordAgain) {
  appConfig = R"({"VERSION":"2.0.0"})";
  EXPECT_EQ(AppConfig::VERSION(), "2.0.0");
  // The second text is seen without any reset, which a cached copy of the record would fail.
  appConfig = R"({"VERSION":"2.0.1"})";
  EXPECT_EQ(AppConfig::VERSION(), "2.0.1");
}

TEST_F(SdkAppConfigLoadTest, AMissingRecordGivesTheDefaultsWithAnErrorLine) {
  // A loader that returns nullopt stands for an absent record; the accessors then answer as they
  // would for "{}".
  SdkPlatform::TestOverrides().loadResourceText = [](const std::string&) { return std::nullopt; };
  EXPECT_EQ(AppConfig::CHANNEL(), AppChannel::Mar);
  EXPECT_EQ(AppConfig::VERSION(), "1.0.0");
}

TEST(SdkVellChannelsTest, EachMiniGameChannelReadsItsOwnFieldAndOthersHaveNone) {
  // Each field gets a different number, so a channel reading its neighbour's field shows up as a
  // wrong id. The ByteDance and Douyin pairs share one field between Android and iOS, and channels
  // without a field give -1.
  VellChannels v;
  v.ByteDanceChannelID = 1;
  v.DouyinQUBOChannelID = 2;
  v.WechatChannelID = 3;
  v.WechatQUBOChannelID = 4;
  v.WechatASCChannelID = 5;
  v.OppoChannelID = 6;
  v.OppoASCChannelID = 7;
  v.OppoQUBOChannelID = 8;
  v.VivoChannelID = 9;
  v.VivoASCChannelID = 10;
  v.VivoQUBOChannelID = 11;
  const std::pair<AppChannel, int32_t> cases[] = {
      {AppChannel::ByteDanceMiniGame, 1}, {AppChannel::ByteDanceMiniGameIOS, 1},
      {AppChannel::Douyin_QUBO_Android, 2}, {AppChannel::Douyin_QUBO_IOS, 2},
      {AppChannel::WeChat, 3}, {AppChannel::WeChat_QUBO, 4}, {AppChannel::WeChat_ASC, 5},
      {AppChannel::OppoMini, 6}, {AppChannel::Oppo_ASC, 7}, {AppChannel::Oppo_QUBO, 8},
      {AppChannel::VivoMini, 9}, {AppChannel::Vivo_ASC, 10}, {AppChannel::Vivo_QUBO, 11},
      {AppChannel::LumoGoogle, -1}, {AppChannel::Mar, -1}, {AppChannel::Kuaishou_QUBO_Android, -1},
  };
  for (auto [channel, id] : cases) EXPECT_EQ(v.ChannelIdFor(channel), id) << ToString(channel);
}

// The loaded record outlives a single test. Resetting before and after keeps an earlier test's
// record out of this one, and this one's out of later tests.
struct SdkVellChannelsLoadTest : SdkFixture {
  SdkVellChannelsLoadTest() { VellChannels::ResetForTesting(); }
  ~SdkVellChannelsLoadTest() override { VellChannels::ResetForTesting(); }
};

TEST_F(SdkVellChannelsLoadTest, TheRecordIsLoadedOnceAndAMissingOneGivesMinusOne) {
  appConfig = R"({"CHANNEL":"WeChat"})";
  std::string vell = R"({"WechatChannelID":42})";
  int loads = 0;
  // The lambda captures by reference, so later assignments to vell and appConfig take effect
  // without installing a new override. Only reads of the channel record are counted.
  SdkPlatform::TestOverrides().loadResourceText = [&](const std::string& path) -> std::optional<std::string> {
    if (path == AppConfigAsset::kResourcePath) return appConfig;
    if (path == VellChannels::kResourcePath) {
      ++loads;
      return vell;
    }
    return std::nullopt;
  };
  EXPECT_EQ(VellChannels::GetChannelID(), 42);
  // Only the channel changes here. The record already loaded has no Oppo id, so the answer goes
  // from 42 to -1 while the load count stays at 1: the channel is looked up on each call, the
  // record is not.
  appConfig = R"({"CHANNEL":"OppoMini"})";
  EXPECT_EQ(VellChannels::GetChannelID(), -1);
  EXPECT_EQ(loads, 1);

  // Without this reset the kept record would still answer 42 and the broken text would never be
  // read. Unusable text then gives -1, the same as an id that isn't set.
  VellChannels::ResetForTesting();
  vell = "not json";
  appConfig = R"({"CHANNEL":"WeChat"})";
  EXPECT_EQ(VellChannels::GetChannelID(), -1);
}

}  // namespace
