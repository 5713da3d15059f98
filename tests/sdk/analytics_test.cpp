/*
 * Checks the exact JSON text that the analytics calls hand to the SDK's implementation. A recorder
 * takes the implementation's place and keeps event texts in one list and user property texts in
 * another, and the tests call the facade and compare whole strings. Key order, number format and
 * level are therefore all pinned at once. The last two tests cover the calls that must send
 * nothing: user properties with their switch off, and a facade that has no implementation.
 */
#include "sdk_fixture.h"

using namespace Tandri;
using sdk_test::SdkFixture;

namespace {

// Members are initialized in declaration order, so the recorder is set up before Instance() is
// asked for.
struct SdkAnalyticsTest : SdkFixture {
  sdk_test::RecordingSdk* rec = UseRecorder();
  TandriSdk* sdk = TandriSdk::Instance();
};

TEST_F(SdkAnalyticsTest, DotEventFormsSendOneCompactEventWithTheirLevel) {
  sdk->DotEvent("UE", "view_show", "签到", EventLevel::Level_10);
  sdk->DotEvent("level", "level_id", int32_t{7}, EventLevel::Level_10);
  sdk->DotEvent("level", "level_time", 12.5f, EventLevel::Level_10);
  // An empty SdkValue is sent as the number 1, so an event without a value still has a well-formed
  // pair.
  sdk->Track("e", "f", SdkValue(), EventLevel::Level_3);
  EXPECT_EQ(rec->tracked, (std::vector<std::string>{
                              R"({"eventName":"UE","data":{"view_show":"签到"},"level":10})",
                              R"({"eventName":"level","data":{"level_id":7},"level":10})",
                              R"({"eventName":"level","data":{"level_time":12.5},"level":10})",
                              R"({"eventName":"e","data":{"f":1},"level":3})",
                          }));
}

TEST_F(SdkAnalyticsTest, ValuesKeepTheirKindNumbersStayNumbersTheRestBecomesText) {
  struct Case {
    SdkValue value;
    const char* encoded;
  };
  // The large integers guard against narrowing: 4000000000 is above the signed 32-bit limit of
  // 2147483647, and 1700000000750 needs 64 bits. Booleans travel as the quoted words True and
  // False, not as JSON literals.
  const Case cases[] = {
      {SdkValue(12.5f), "12.5"},
      {SdkValue(0.1f), "0.1"},  // not 0.10000000149011612
      {SdkValue(2.25), "2.25"},
      {SdkValue(int64_t{1700000000750}), "1700000000750"},
      {SdkValue(uint16_t{65535}), "65535"},
      {SdkValue(uint32_t{4000000000u}), "4000000000"},
      {SdkValue(true), R"("True")"},
      {SdkValue(false), R"("False")"},
      {SdkValue("首帧"), R"("首帧")"},
      {SdkValue(), "1"},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so that the size check proves this one call sent exactly one event.
    rec->tracked.clear();
    sdk->DoEventMultipleWithLevel("e", EventLevel::Level_10, {"k", c.value});
    ASSERT_EQ(rec->tracked.size(), 1u);
    EXPECT_EQ(rec->tracked[0], std::string(R"({"eventName":"e","data":{"k":)") + c.encoded + R"(},"level":10})")
        << c.value.ToText();
  }
}

TEST_F(SdkAnalyticsTest, FlatPairListsDropATrailingKeyAndKeepTheirOrder) {
  // Three items make one pair: "button" takes "关闭", and "view_show" has no value left and is
  // dropped. The form without a level sends level 0.
  sdk->DoEventMultiple("UE", {"button", "关闭", "view_show"});
  sdk->DoEventMultipleWithLevel("UE", EventLevel::Level_10, {"view_show", "复活", "view_state", "倒计时结束"});
  EXPECT_EQ(rec->tracked, (std::vector<std::string>{
                              R"({"eventName":"UE","data":{"button":"关闭"},"level":0})",
                              R"({"eventName":"UE","data":{"view_show":"复活","view_state":"倒计时结束"},"level":10})",
                          }));
  EXPECT_TRUE(TandriSdk::ObjectsToKvItems({}).Empty());
  EXPECT_EQ(TandriSdk::ObjectsToKvItems({"a", 1, "b"}), (KVItems{{"a", 1}}));
}

TEST_F(SdkAnalyticsTest, ARepeatedKeyKeepsItsFirstPlaceAndTakesTheLaterValue) {
  // The list is read left to right: a=1, b=2, then a=3 overwrites the first entry in place, giving
  // a before b and not b before a.
  sdk->DoEventMultipleWithLevel("e", EventLevel::Level_1, {"a", 1, "b", 2, "a", 3});
  EXPECT_EQ(rec->tracked.at(0), R"({"eventName":"e","data":{"a":3,"b":2},"level":1})");
}

TEST_F(SdkAnalyticsTest, UserPropertiesAreAnObjectOfThePairsAndObeyTheSwitch) {
  // The number 60 stays a number here, while the range "45-60" below is text and stays quoted.
  sdk->SetUserProperty(std::vector<SdkValue>{"rc_musiclist", "defaultMX_1", "fps_scope", 60});
  sdk->TrackUserProperty("fps_scope", "45-60");
  EXPECT_EQ(rec->userProps, (std::vector<std::string>{R"({"rc_musiclist":"defaultMX_1","fps_scope":60})",
                                                      R"({"fps_scope":"45-60"})"}));

  TandriSdk::UserPropertyIsEnable = false;
  TandriSdk::LOG_MODE = true;
  rec->userProps.clear();
  sdk->SetUserProperty(KVItems{{"a", "b"}});
  sdk->TrackUserProperty(KVItems{{"a", "b"}});
  sdk->SetUserProperty(std::vector<SdkValue>{"a", "b"});
  EXPECT_TRUE(rec->userProps.empty());
  // Three calls were dropped but two notices are expected, so not every form logs one.
  EXPECT_EQ(log.Count("[TANDRI_FORGE] [TandriSdk] 用户属性开关已关闭，略过上报"), 2u);
}

TEST_F(SdkAnalyticsTest, WithoutAnImplementationAnalyticsCallsDoNothing) {
  TandriSdk* bare = BareFacade();
  bare->DotEvent("UE", "view_show", "签到", EventLevel::Level_10);
  bare->SetUserProperty(KVItems{{"a", 1}});
  EXPECT_TRUE(rec->tracked.empty());
  EXPECT_TRUE(rec->userProps.empty());
}

}  // namespace
