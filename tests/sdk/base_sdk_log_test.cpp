/*
 * Runs the BaseSdk defaults one call at a time and checks both the log lines they write and what
 * they answer through callbacks or return values. Cases() is the shared table: a row holds a call,
 * its expected lines without the common prefix, and its expected answers. One test walks the table
 * with LOG_MODE on and compares the lines; another leaves logging alone and expects silence with
 * the same answers. Callback notes, results and the quit override all land in the fixture's
 * answers vector, which is therefore cleared before each row. Three further tests cover results
 * that follow the platform overrides.
 */
#include "game/sdk/http_client.h"
#include "sdk_fixture.h"

#include <functional>

using namespace Tandri;
using sdk_test::SdkFixture;

namespace {

// BaseSdk with nothing overridden beyond what it leaves abstract.
class Defaults : public BaseSdk {
public:
  // The rows call methods straight on this object, while the facade made in the fixture's
  // constructor is a separate instance. Nothing here needs start-up work, so both bodies can stay
  // empty.
  void OnCreate() override {}
  void InitSdk(Action, Action) override {}
};

// One row of the table. Both vectors are compared whole, so a missing, extra or reordered element
// fails the row, and op names the row in the failure trace.
struct Case {
  const char* op;
  // The output vector comes in as a parameter instead of being captured, so the table can be built
  // without a fixture and each test hands in its own answers.
  std::function<void(BaseSdk&, std::vector<std::string>&)> call;
  std::vector<std::string> lines;   // after "[TANDRI_FORGE] "
  std::vector<std::string> answer;  // what the callbacks and results said
};

// The label is copied into the closure because the parameter ends with this function. The vector
// is held by reference and has to outlive whatever callback still uses it.
auto Note(std::vector<std::string>& out, std::string what) {
  return [&out, what] { out.push_back(what); };
}
// The received text follows a colon, so an empty one still leaves a trace: "fail" called with ""
// is recorded as "fail:", which differs from the bare "fail" that Note writes.
auto NoteText(std::vector<std::string>& out, std::string what) {
  return [&out, what](std::string t) { out.push_back(what + ":" + t); };
}
// Lower-case spelling for the answers column only. The log has its own, for example "isOn:True"
// for SetADLoadingState and "flag = False" for IsSeaApp, so the two cannot share a helper.
std::string Flag(bool b) { return b ? "true" : "false"; }

// The expected texts are matched exactly. Full-width "：" and "！", doubled spaces and spaces at the
// end of a line are part of the expectation and have to survive editing.
std::vector<Case> Cases() {
  using V = std::vector<std::string>;
  std::vector<Case> c;
  // A row that leaves out the fourth argument expects nothing to be recorded. For Login that means
  // neither "ok" nor "fail" arrives, only the log line.
  auto add = [&](const char* op, std::function<void(BaseSdk&, V&)> call, V lines, V answer = {}) {
    c.push_back({op, std::move(call), std::move(lines), std::move(answer)});
  };
  // The success callback takes two strings, which neither Note nor NoteText accepts, hence the
  // lambda written out here. No answer is expected from either callback.
  add("LoginGoogle", [](BaseSdk& s, V& o) { s.LoginGoogle([&o](std::string, std::string) { o.push_back("ok"); }, Note(o, "fail")); },
      {"[BaseSdk] LoginGoogle 空实现！"});
  add("Login", [](BaseSdk& s, V& o) { s.Login(Note(o, "ok"), Note(o, "fail")); }, {"[BaseSdk] Login 空实现！"});
  // An answer of just "fail" also rules out "ok", so a default that reported a watched video would
  // break this row.
  add("ShowVideo", [](BaseSdk& s, V& o) { s.ShowVideo("level", Note(o, "ok"), Note(o, "fail")); },
      {"[BaseSdk] ShowVideo 空实现！sceneName：level 触发失败回调"}, {"fail"});
  add("HasVideo", [](BaseSdk& s, V& o) { o.push_back(Flag(s.HasVideo())); }, {"[BaseSdk] HasVideo 默认返回:false"}, {"false"});
  add("HasInters", [](BaseSdk& s, V& o) { o.push_back(Flag(s.HasInters())); }, {"[BaseSdk] HasInters 默认返回:false"}, {"false"});
  // There is no failure callback to use, so the default reports a close although nothing was
  // shown. A caller that waits for the close before going on is not left hanging. The second line
  // announces that callback.
  add("ShowInters", [](BaseSdk& s, V& o) { s.ShowInters("胜利", Note(o, "close")); },
      {"[BaseSdk] ShowInters  空实现！ sceneName：胜利", "[BaseSdk] ShowInters  触发onclose"}, {"close"});
  // Show has to come before close, in the answers and in the lines. The two vectors are compared
  // separately, so how log lines and callbacks interleave is not checked.
  add("ShowInterstitial", [](BaseSdk& s, V& o) { s.ShowInterstitial("s", Note(o, "show"), Note(o, "close")); },
      {"[BaseSdk] ShowInterstitial 空实现！sceneName：s", "[BaseSdk] ShowInterstitial  onShow",
       "[BaseSdk] ShowInterstitial  onClose"},
      {"show", "close"});
  // The enum argument is expected by name, "Top", and not as a number.
  add("ShowBanner", [](BaseSdk& s, V&) { s.ShowBanner(BannerType::Top); }, {"[BaseSdk] ShowBanner  空实现！ bannerType：Top"});
  add("HideBanner", [](BaseSdk& s, V&) { s.HideBanner(); }, {"[BaseSdk] HideBanner  空实现！"});
  add("HasBigNative", [](BaseSdk& s, V& o) { o.push_back(Flag(s.HasBigNative())); }, {"[BaseSdk] HasBigNative  默认返回:false"}, {"false"});
  add("HideBigNative", [](BaseSdk& s, V&) { s.HideBigNative(); }, {"[BaseSdk] HideBigNative  空实现！"});
  // The expected line ends with a space after the scene, as it does after the type for
  // HideCustomAd below. Trimming either one fails its row.
  add("ShowBigNative", [](BaseSdk& s, V&) { s.ShowBigNative("unknown"); }, {"[BaseSdk] ShowBigNative  空实现！scene:unknown "});
  add("HasNative", [](BaseSdk& s, V& o) { o.push_back(Flag(s.HasNative())); }, {"[BaseSdk] HasNative  默认返回:false"}, {"false"});
  // The logged name is "showNative", not the method's own name. PhoneVibrate is similar and logs
  // "Vibrate", so searching a log for the method name finds neither.
  add("ShowNativeAd", [](BaseSdk& s, V&) { s.ShowNativeAd("a"); }, {"[BaseSdk] showNative 空实现！ scene：a"});
  add("HideNative", [](BaseSdk& s, V&) { s.HideNative(); }, {"[BaseSdk] HideNative 空实现！"});
  add("ShowFloatIconAd", [](BaseSdk& s, V&) { s.ShowFloatIconAd(0.5f, 12); }, {"[BaseSdk] ShowFloatIconAd  空实现！posX:0.5 posY:12"});
  add("HideFloatIcon", [](BaseSdk& s, V&) { s.HideFloatIcon(); }, {"[BaseSdk] HideFloatIcon  空实现！"});
  add("ShowCustomAd", [](BaseSdk& s, V&) { s.ShowCustomAd(2, 1.5f, -3); }, {"[BaseSdk] ShowCustomAd  空实现！ type:2 x:1.5 y:-3"});
  add("HideCustomAd", [](BaseSdk& s, V&) { s.HideCustomAd(2); }, {"[BaseSdk] HideCustomAd  空实现！ type:2 "});
  // The four numbers are all different, so a default that printed two of them in each other's
  // place would be caught. ShowPatchAd below is set up the same way with 0.1, 0.7, 0.8 and 0.2.
  add("ShowCustomAdPos", [](BaseSdk& s, V&) { s.ShowCustomAdPos("home", 1, 0.5f, 10, 20); },
      {"[BaseSdk] ShowCustomAdPos  空实现！ sceneId:home pivot：1 pivotY:0.5 x:10 y:20"});
  add("HideCustomAdPos", [](BaseSdk& s, V&) { s.HideCustomAdPos("home"); }, {"[BaseSdk] HideCustomAdPos  空实现！ sceneId:home"});
  add("GetTemplateAdFlag", [](BaseSdk& s, V& o) { o.push_back(Flag(s.GetTemplateAdFlag())); },
      {"[BaseSdk] GetTemplateAdFlag  不支持！返回false"}, {"false"});
  add("ShowTemplateAd", [](BaseSdk& s, V&) { s.ShowTemplateAd("t"); }, {"[BaseSdk] ShowTemplateAd  空实现！ scene:t"});
  add("HideTemplateAd", [](BaseSdk& s, V&) { s.HideTemplateAd(); }, {"[BaseSdk] HideTemplateAd  空实现！"});
  add("GetNativeIconFlag", [](BaseSdk& s, V& o) { o.push_back(Flag(s.GetNativeIconFlag())); },
      {"[BaseSdk] GetNativeIconFlag 默认返回false"}, {"false"});
  add("ShowNativeIcon", [](BaseSdk& s, V&) { s.ShowNativeIcon("n", 0.25f, 0.75f); },
      {"[BaseSdk] ShowNativeIcon 空实现！scene:n spx:0.25  spy:0.75"});
  add("HideNativeIcon", [](BaseSdk& s, V&) { s.HideNativeIcon(); }, {"[BaseSdk] HideNativeIcon 空实现！"});
  add("GetBlockFlag", [](BaseSdk& s, V& o) { o.push_back(Flag(s.GetBlockFlag())); }, {"[BaseSdk] GetBlockFlag 默认返回:false"}, {"false"});
  add("ShowBlock", [](BaseSdk& s, V&) { s.ShowBlock("b"); }, {"[BaseSdk] ShowBlock 空实现！ scene：b"});
  add("HideBlock", [](BaseSdk& s, V&) { s.HideBlock(); }, {"[BaseSdk] HideBlock 空实现！"});
  add("GetNavigateBoxBannerFlag", [](BaseSdk& s, V& o) { o.push_back(Flag(s.GetNavigateBoxBannerFlag())); },
      {"[BaseSdk] GetNavigateBoxBannerFlag 默认返回:false"}, {"false"});
  add("ShowNavigateBoxBanner", [](BaseSdk& s, V&) { s.ShowNavigateBoxBanner("nb"); },
      {"[BaseSdk] ShowNavigateBoxBanner 空实现！ scene:nb"});
  add("HideNavigateBoxBanner", [](BaseSdk& s, V&) { s.HideNavigateBoxBanner(); }, {"[BaseSdk] HideNavigateBoxBanner 空实现！"});
  add("GetPatchAdFlag", [](BaseSdk& s, V& o) { o.push_back(Flag(s.GetPatchAdFlag())); }, {"[BaseSdk] GetPatchAdFlag 不支持！返回false"}, {"false"});
  // No comma stands between the two literals below, so they join into one expected line. A comma
  // would turn them into two lines and the row would fail.
  add("ShowPatchAd", [](BaseSdk& s, V&) { s.ShowPatchAd("p", PatchAdType::Custom, 0.1f, 0.7f, 0.8f, 0.2f); },
      {"[BaseSdk] ShowPatchAd 空实现！ scene：p type：Custom xNormalize：0.1 yNormalize：0.7 widthNormalize：0.8 "
       "heightNormalize：0.2"});
  add("HidePatchAd", [](BaseSdk& s, V&) { s.HidePatchAd(); }, {"[BaseSdk] HidePatchAd 空实现！"});
  add("SetADLoadingState", [](BaseSdk& s, V&) { s.SetADLoadingState(true); }, {"[BaseSdk] SetADLoadingState 不支持！ isOn:True"});
  add("IsSupportExitRetention", [](BaseSdk& s, V& o) { o.push_back(Flag(s.IsSupportExitRetention())); },
      {"[BaseSdk] IsSupportExitRetention 不支持！ 返回false"}, {"false"});
  add("PopUpExitRetention", [](BaseSdk& s, V&) { s.PopUpExitRetention(); }, {"[BaseSdk] PopUpExitRetention 不支持，空实现！"});
  add("HasExit", [](BaseSdk& s, V& o) { o.push_back(Flag(s.HasExit())); }, {"[BaseSdk] HasExit 默认返回：false"}, {"false"});
  // This lambda records nothing itself. Exit reaches the quit override installed by the fixture's
  // constructor, and that override writes "quit" into the same answers vector.
  add("Exit", [](BaseSdk& s, V&) { s.Exit(); }, {"[BaseSdk] Exit 退出游戏"}, {"quit"});
  // The result is recorded as a number, -1, while the log line spells the same default as
  // "Unknown".
  add("GetChannelName", [](BaseSdk& s, V& o) { o.push_back(std::to_string(s.GetChannelName())); },
      {"[BaseSdk] GetChannelName 未实现！  默认返回:Unknown"}, {"-1"});
  add("HasGameCounsel", [](BaseSdk& s, V& o) { o.push_back(Flag(s.HasGameCounsel())); }, {"[BaseSdk] HasGameCounsel  默认返回 false"}, {"false"});
  add("OpenReview", [](BaseSdk& s, V&) { s.OpenReview(); }, {"[BaseSdk] OpenReview 不支持！空实现"});
  add("OpenNativeReview", [](BaseSdk& s, V&) { s.OpenNativeReview(); }, {"[BaseSdk] OpenNativeReview 不支持！空实现"});
  add("OpenStore", [](BaseSdk& s, V&) { s.OpenStore("com.x"); }, {"[BaseSdk] OpenStore 不支持！空实现"});
  // The result is optional and an absent one would be recorded as "null", so "unknown" shows that
  // a real string came back.
  add("GetNetWorkCountryIso", [](BaseSdk& s, V& o) { o.push_back(s.GetNetWorkCountryIso().value_or("null")); },
      {"[BaseSdk] GetNetWorkCountryIso 不支持！返回:unknown"}, {"unknown"});
  // The expectation holds because the fixture's constructor marks the player as neither Android
  // nor iPhone. DeviceTypeFollowsThePlayer covers those two.
  add("GetDeviceType", [](BaseSdk& s, V& o) { o.push_back(ToString(s.GetDeviceType())); },
      {"[BaseSdk] GetDeviceType result：UnKnown"}, {"UnKnown"});
  // Needs the fixture's internetReachable set to true. When it is false the result is NO and no
  // line is written, so this row would fail twice over.
  add("GetNetworkType", [](BaseSdk& s, V& o) { o.push_back(ToString(s.GetNetworkType())); },
      {"[BaseSdk] GetNetworkType result：UnKnown"}, {"UnKnown"});
  // The result is dereferenced unchecked, so this row and the next two need the default to return
  // a value. All three methods give back the device identifier from the override, "dev-7".
  add("GetSDKUserID", [](BaseSdk& s, V& o) { o.push_back(*s.GetSDKUserID()); }, {"[BaseSdk] GetSDKUserID result：dev-7"}, {"dev-7"});
  add("GetSdkUID", [](BaseSdk& s, V& o) { o.push_back(*s.GetSdkUID()); }, {"[BaseSdk] GetSdkUID result：dev-7"}, {"dev-7"});
  add("GetDeviceUniqueID", [](BaseSdk& s, V& o) { o.push_back(*s.GetDeviceUniqueID()); },
      {"[BaseSdk] GetDeviceUniqueID result：dev-7"}, {"dev-7"});
  // The same size is formatted in two ways: the log keeps one decimal, "1080.0", while the answer
  // built here drops it and gives "1080".
  add("GetMiniGameScreenSize", [](BaseSdk& s, V& o) { auto v = s.GetMiniGameScreenSize(); o.push_back(fmt::format("{}x{}", v.x, v.y)); },
      {"[BaseSdk] GetMiniGameScreenSize result:(1080.0, 1920.0)"}, {"1080x1920"});
  add("CanRecord", [](BaseSdk& s, V& o) { o.push_back(Flag(s.CanRecord())); }, {"[BaseSdk] CanRecord 不支持！返回false"}, {"false"});
  add("StartRecord", [](BaseSdk& s, V& o) { o.push_back(Flag(s.StartRecord())); }, {"[BaseSdk] StartRecord 不支持！返回false"}, {"false"});
  add("StopRecord", [](BaseSdk& s, V& o) { o.push_back(Flag(s.StopRecord())); }, {"[BaseSdk] StopRecord 不支持！返回false"}, {"false"});
  add("GetRecordDuration", [](BaseSdk& s, V& o) { o.push_back(fmt::format("{}", s.GetRecordDuration())); },
      {"[BaseSdk] GetRecordDuration 不支持！返回0"}, {"0"});
  add("CanShareRecord", [](BaseSdk& s, V& o) { o.push_back(Flag(s.CanShareRecord())); }, {"[BaseSdk] CanShareRecord 不支持！返回false"}, {"false"});
  // The topics are logged as a quoted array. The error text is matched too: this default says "no
  // support" while others, such as UploadShareTask, say "not support", so the two wordings cannot
  // be swapped.
  add("ShareRecord", [](BaseSdk& s, V& o) { s.ShareRecord(Note(o, "ok"), NoteText(o, "fail"), Note(o, "cancel"), "t", {"a", "b"}); },
      {R"([BaseSdk] ShareRecord 不支持！触发失败回调，title：t  topics：["a","b"])"}, {"fail:no support"});
  add("ClearRecord", [](BaseSdk& s, V&) { s.ClearRecord(); }, {"[BaseSdk] ClearRecord 不支持！模拟空实现"});
  add("OpenCustomerService", [](BaseSdk& s, V& o) { s.OpenCustomerService(Note(o, "ok"), Note(o, "fail")); },
      {"[BaseSdk] OpenCustomerService 不支持！触发失败回调"}, {"fail"});
  add("HasCustomerService", [](BaseSdk& s, V& o) { o.push_back(Flag(s.HasCustomerService())); },
      {"[BaseSdk] HasCustomerService 不支持！返回false"}, {"false"});
  add("IsSupportShortcut", [](BaseSdk& s, V& o) { o.push_back(Flag(s.IsSupportShortcut())); },
      {"[BaseSdk] IsSupportShortcut 不支持！返回false"}, {"false"});
  add("CreateShortcut", [](BaseSdk& s, V& o) { s.CreateShortcut(Note(o, "ok"), Note(o, "fail")); },
      {"[BaseSdk] CreateShortcut 不支持！ 触发失败回调"}, {"fail"});
  add("IsSupportCommonUse", [](BaseSdk& s, V& o) { o.push_back(Flag(s.IsSupportCommonUse())); },
      {"[BaseSdk] IsSupportCommonUse 不支持！返回false"}, {"false"});
  add("AddCommonUse", [](BaseSdk& s, V& o) { s.AddCommonUse(Note(o, "ok"), Note(o, "fail")); },
      {"[BaseSdk] AddCommonUse 不支持！ 触发失败回调"}, {"fail"});
  add("DotEvent(text)", [](BaseSdk& s, V&) { s.DotEvent("UE", "view_show", "签到", EventLevel::Level_10); },
      {"[BaseSdk] DotEvent  未实现！  eventName：UE  field:view_show value:签到 level:Level_10"});
  // The type of the third argument picks the overload: a string above, int32_t here and a float
  // below. The types are spelled out so that each row reaches the one it is named for.
  add("DotEvent(int)", [](BaseSdk& s, V&) { s.DotEvent("level", "level_id", int32_t{3}, EventLevel::Level_10); },
      {"[BaseSdk] DotEvent  未实现！  eventName：level  field:level_id value:3 level:Level_10"});
  add("DotEvent(float)", [](BaseSdk& s, V&) { s.DotEvent("level", "level_seat", 0.25f, EventLevel::Level_2); },
      {"[BaseSdk] DotEvent  未实现！  eventName：level  field:level_seat value:0.25 level:Level_2"});
  // Keys and values travel in one flat list, key first, and are logged in that order as an array.
  // Strings get quotes and the number 1 does not.
  add("DoEventMultipleWithLevel", [](BaseSdk& s, V&) { s.DoEventMultipleWithLevel("UE", EventLevel::Level_10, {"button", "暂停", "n", 1}); },
      {R"([BaseSdk] DoEventMultipleWithLevel  未实现！  eventName：UE  level:Level_10 keyValues:["button","暂停","n",1])"});
  add("DoEventMultiple(pairs)", [](BaseSdk& s, V&) { s.DoEventMultiple("UE", {"a", 1}); },
      {R"([BaseSdk] DoEventMultiple  未实现！  eventName：UE keyValues:["a",1])"});
  // Naming KVItems selects the overload with key and value items, and the log shows the
  // difference: {"a":1} here against ["a",1] in the row above.
  add("DoEventMultiple(items)", [](BaseSdk& s, V&) { s.DoEventMultiple("UE", KVItems{{"a", 1}}, EventLevel::Level_5); },
      {R"([BaseSdk] DoEventMultiple  未实现！  eventName：UE items:{"a":1} level:Level_5)"});
  // Both SetUserProperty overloads can start from braces, so each row names its argument type. The
  // value "30" is text and keeps its quotes in the log.
  add("SetUserProperty(pairs)", [](BaseSdk& s, V&) { s.SetUserProperty(std::vector<SdkValue>{"fps_scope", "30"}); },
      {R"([BaseSdk] SetUserProperty  未实现！  data：["fps_scope","30"] )"});
  add("SetUserProperty(items)", [](BaseSdk& s, V&) { s.SetUserProperty(KVItems{{"fps_scope", "30"}}); },
      {R"([BaseSdk] SetUserProperty  未实现！  items：{"fps_scope":"30"} )"});
  add("TrackUserProperty", [](BaseSdk& s, V&) { s.TrackUserProperty(KVItems{{"k", true}}); },
      {R"([BaseSdk] TrackUserProperty  未实现！  items：{"k":true})"});
  // A default-constructed SdkValue is logged as null and keeps its key instead of being left out.
  // The items appear in the order given.
  add("Track", [](BaseSdk& s, V&) { s.Track("level", KVItems{{"level_status", "开始"}, {"x", SdkValue()}}, EventLevel::Level_10); },
      {R"([BaseSdk] Track  未实现！ eventName：level items：{"level_status":"开始","x":null} level：Level_10)"});
  // A callback is passed, yet no answer is expected, so code that waits for it after sharing gets
  // nothing from this default.
  add("ShareApp", [](BaseSdk& s, V& o) { s.ShareApp("t", "i", "", Note(o, "ok")); },
      {"[BaseSdk] ShareApp  不支持！ title：t imageUrl：i imageUrlId:"});
  add("SetShareStyle", [](BaseSdk& s, V&) { s.SetShareStyle("t", "i", "id"); },
      {"[BaseSdk] SetShareStyle  不支持！ title：t imageUrl：i imageUrlId:id"});
  add("ShareAppWithQuery", [](BaseSdk& s, V&) { s.ShareAppWithQuery("t", "i", "id", "q=1", nullptr); },
      {"[BaseSdk] ShareAppWithQuery  不支持！ title：t imageUrl：i imageUrlId:id query:q=1"});
  add("ShareAppWithTask", [](BaseSdk& s, V&) { s.ShareAppWithTask("t", "i", "id", "task", nullptr); }, {"[BaseSdk] ShareAppWithTask  不支持！"});
  // The log calls this unsupported, but the result still has to be non-null. A default returning
  // an empty result would be recorded as "null" and fail.
  add("CreateWeChatClubButton", [](BaseSdk& s, V& o) { o.push_back(s.CreateWeChatClubButton(1, 2, 3, 4, "u") ? "button" : "null"); },
      {"[BaseSdk] CreateWeChatClubButton 不支持！ left:1 top:2 width:3 height:4 imageUrl:u"}, {"button"});
  // The success slot is nullptr here and in many rows below, because the default is expected to
  // take the failure path and only that path is recorded.
  add("GetWeChatClubData", [](BaseSdk& s, V& o) { s.GetWeChatClubData({1}, nullptr, NoteText(o, "fail")); },
      {"[BaseSdk] GetWeChatClubData 不支持！触发失败回调"}, {"fail:no support"});
  // The missing ext is logged as nothing after "ext: ", and the line still ends with that space.
  add("UploadShareTask", [](BaseSdk& s, V& o) { s.UploadShareTask("7", "u9", std::nullopt, nullptr, NoteText(o, "fail")); },
      {"[BaseSdk] UploadShareTask  不支持！默认触发失败回调 taskId:7 fromUid:u9,ext: "}, {"fail:not support"});
  add("GetShareTaskDetail", [](BaseSdk& s, V& o) { s.GetShareTaskDetail("7", nullptr, NoteText(o, "fail")); },
      {"[BaseSdk] GetShareTaskDetail,taskId:7  不支持！ 默认触发失败回调"}, {"fail:not support"});
  add("GetRankData", [](BaseSdk& s, V& o) { s.GetRankData("r", nullptr, NoteText(o, "fail")); },
      {"[BaseSdk] GetRankData 不支持！ 默认触发失败回调"}, {"fail:no support"});
  add("UploadUserRankData", [](BaseSdk& s, V& o) { s.UploadUserRankData({}, nullptr, NoteText(o, "fail")); },
      {"[BaseSdk] UploadUserRankData, 不支持！ 默认触发失败回调"}, {"fail:no support"});
  // The single callback does run, with an empty text, which is recorded as "done:". The caller
  // gets an end to its request even without a configuration.
  add("RequestRemoteConfig", [](BaseSdk& s, V& o) { s.RequestRemoteConfig(NoteText(o, "done")); },
      {"[BaseSdk] RequestRemoteConfig  不支持！ 返回空"}, {"done:"});
  add("PlayMiniGameBgm", [](BaseSdk& s, V&) { s.PlayMiniGameBgm("http://h/a.mp3"); },
      {"[BaseSdk] PlayMiniGameBgm  不支持！ url：http://h/a.mp3"});
  add("StopMiniGameBgm", [](BaseSdk& s, V&) { s.StopMiniGameBgm(); }, {"[BaseSdk] StopMiniGameBgm  不支持！"});
  add("UmaTrackEvent", [](BaseSdk& s, V&) { s.UmaTrackEvent("e1"); }, {"[BaseSdk] UmaTrackEvent 未实现！ eventId:e1"});
  add("UmaTrackEvent(pairs)", [](BaseSdk& s, V&) { s.UmaTrackEvent("e1", {"a", 2}); },
      {R"([BaseSdk] UmaTrackEvent 未实现！ eventId:e1 keyValues:["a",2]  )"});
  // The requests themselves answer later (their own tests run them against loopback servers).
  add("HttpPost", [](BaseSdk& s, V& o) { s.HttpPost("http://127.0.0.1:1/p", "body", nullptr, NoteText(o, "fail"), HeaderMap{{"A", "1"}}, 5); },
      {R"([BaseSdk] HttpPost url:http://127.0.0.1:1/p data:body  header:{"A":"1"})"}, {});
  // The answer is empty because the comparison follows as soon as the call returns, before the
  // request has finished. Absent headers leave nothing after "header:", whereas the map in the row
  // above is logged as an object.
  add("HttpGet", [](BaseSdk& s, V& o) { s.HttpGet("http://127.0.0.1:1/g", nullptr, NoteText(o, "fail"), std::nullopt, 0); },
      {"[BaseSdk] HttpGet url:http://127.0.0.1:1/g header:"}, {});
  add("ShowToast", [](BaseSdk& s, V& o) { o.push_back(std::to_string(s.ShowToast("hi", true, 2))); },
      {"[BaseSdk] ShowToast text:hi duration:2"}, {"1"});
  // Start-up is reported as successful although the defaults store nothing readable: GetKeys and
  // GetData below still take their failure path. A caller cannot read "ok" here as support for
  // archives.
  add("CloudArchive_Initialize", [](BaseSdk& s, V& o) { s.CloudArchive_Initialize(Note(o, "ok"), NoteText(o, "fail")); },
      {"[BaseSdk] CloudArchive_Initialize  默认初始化成功！"}, {"ok"});
  add("CloudArchive_GetKeys", [](BaseSdk& s, V& o) { s.CloudArchive_GetKeys(nullptr, NoteText(o, "fail")); },
      {"[BaseSdk] CloudArchive_GetKeys  不支持！触发失败回调"}, {"fail:no support"});
  add("CloudArchive_GetData", [](BaseSdk& s, V& o) { s.CloudArchive_GetData("save", nullptr, NoteText(o, "fail")); },
      {"[BaseSdk] CloudArchive_GetData 不支持！ key:save 触发失败回调"}, {"fail:no support"});
  // No callback is passed, so the log line is the only sign that the save was not supported.
  add("CloudArchive_SetData", [](BaseSdk& s, V&) { s.CloudArchive_SetData("save", 4, "{}"); },
      {"[BaseSdk] CloudArchive_SetData 不支持！ key:save version:4 content:{}"});
  add("CloudArchive_UploadSync", [](BaseSdk& s, V&) { s.CloudArchive_UploadSync(); }, {"[BaseSdk] CloudArchive_UploadSync 不支持！"});
  // The flag is worked out first and logged under CommonTool; BaseSdk then logs the result it got.
  // That fixes the order of the two lines.
  add("IsSeaApp", [](BaseSdk& s, V& o) { o.push_back(Flag(s.IsSeaApp())); },
      {"[CommonTool] IsSeaApp flag = False", "[BaseSdk] IsSeaApp flag = False"}, {"false"});
  // Here BaseSdk logs first, then come the region check and the server request. The fixture sets
  // no endpoints, so the request fails within the call and with an empty text, giving "fail:".
  // GetIp and GetArea go the same way.
  add("GetNTP", [](BaseSdk& s, V& o) { s.GetNTP(nullptr, NoteText(o, "fail")); }, {"[BaseSdk] GetNTP", "[CommonTool] IsSeaApp flag = False", "[HttpApi] GetServerInfo.."}, {"fail:"});
  add("GetIp", [](BaseSdk& s, V& o) { s.GetIp(nullptr, NoteText(o, "fail")); }, {"[BaseSdk] GetIp", "[CommonTool] IsSeaApp flag = False", "[HttpApi] GetServerInfo.."}, {"fail:"});
  add("GetArea", [](BaseSdk& s, V& o) { s.GetArea(nullptr, NoteText(o, "fail")); }, {"[BaseSdk] GetArea", "[CommonTool] IsSeaApp flag = False", "[HttpApi] GetServerInfo.."}, {"fail:"});
  add("HasMoreGame", [](BaseSdk& s, V& o) { o.push_back(Flag(s.HasMoreGame())); }, {"[BaseSdk] HasMoreGame 不支持，返回false"}, {"false"});
  add("OpenMoreGame", [](BaseSdk& s, V&) { s.OpenMoreGame(); }, {"[BaseSdk] OpenMoreGame 默认不实现"});
  add("MPush_ReqItems", [](BaseSdk& s, V& o) { s.MPush_ReqItems(nullptr, NoteText(o, "fail")); },
      {"[BaseSdk] MPush_ReqItems 不支持,触发失败回调"}, {"fail:no support"});
  add("MPush_ClickItem", [](BaseSdk& s, V& o) { s.MPush_ClickItem({}, nullptr, NoteText(o, "fail")); },
      {"[BaseSdk] MPush_ClickItem 不支持,触发失败回调"}, {"fail:no support"});
  add("VellApi_User", [](BaseSdk& s, V& o) { s.VellApi_User("/r", "{}", nullptr, NoteText(o, "fail")); },
      {"[BaseSdk] VellApi_User 不支持,触发失败回调"}, {"fail:no support"});
  add("GetSpecialGameSwitch", [](BaseSdk& s, V& o) { o.push_back(Flag(s.GetSpecialGameSwitch())); },
      {"[BaseSdk] GetSpecialGameSwitch 不支持,返回false"}, {"false"});
  add("IsEnterFromSidebar", [](BaseSdk& s, V& o) { o.push_back(Flag(s.IsEnterFromSidebar())); },
      {"[BaseSdk] IsEnterFromSidebar 不支持,返回false"}, {"false"});
  add("IsSupportSidebar", [](BaseSdk& s, V& o) { o.push_back(Flag(s.IsSupportSidebar())); },
      {"[BaseSdk] IsSupportSidebar 不支持,返回false"}, {"false"});
  add("NavigateToSidebar", [](BaseSdk& s, V& o) { s.NavigateToSidebar(nullptr, NoteText(o, "fail")); },
      {"[BaseSdk] NavigateToSidebar 不支持，触发失败回调"}, {"fail:not support"});
  add("CanShareVideoToRank", [](BaseSdk& s, V& o) { o.push_back(Flag(s.CanShareVideoToRank())); },
      {"[BaseSdk] CanShareVideoToRank return false"}, {"false"});
  add("ShareVideoToRank", [](BaseSdk& s, V& o) { s.ShareVideoToRank(nullptr, NoteText(o, "fail")); },
      {"[BaseSdk] ShareVideoToRank 不支持，返回失败"}, {"fail:not support"});
  add("RequestVideoLikeRank", [](BaseSdk& s, V& o) { s.RequestVideoLikeRank(nullptr, NoteText(o, "fail")); },
      {"[BaseSdk] RequestVideoLikeRank 不支持，返回失败"}, {"fail:not support"});
  add("RequestVideoTimeRank", [](BaseSdk& s, V& o) { s.RequestVideoTimeRank(nullptr, NoteText(o, "fail")); },
      {"[BaseSdk] RequestVideoTimeRank 不支持，返回失败"}, {"fail:not support"});
  // Complete follows the failure and does not replace it, so both callbacks run, in this order.
  add("NavigateToVideoView", [](BaseSdk& s, V& o) { s.NavigateToVideoView("v", nullptr, NoteText(o, "fail"), Note(o, "complete")); },
      {"[BaseSdk] NavigateToVideoView 不支持，返回失败"}, {"fail:not support", "complete"});
  add("ShowPrivacy", [](BaseSdk& s, V&) { s.ShowPrivacy(); }, {"[BaseSdk] ShowPrivacy 空实现!"});
  add("IsEURegion", [](BaseSdk& s, V& o) { o.push_back(Flag(s.IsEURegion())); }, {"[BaseSdk] IsEURegion 不支持! 默认返回false"}, {"false"});
  // The data callback is not expected to run, so a caller that waits for it gets no answer from
  // this default.
  add("GetGameJson", [](BaseSdk& s, V& o) { s.GetGameJson("1", NoteText(o, "data")); }, {"[BaseSdk] GetGameJson 空实现!"});
  add("IsSupportPrivacyBtn", [](BaseSdk& s, V& o) { o.push_back(Flag(s.IsSupportPrivacyBtn())); },
      {"[BaseSdk] IsSupportPrivacyBtn 不支持! 默认返回false"}, {"false"});
  add("OpenWifiSettings", [](BaseSdk& s, V&) { s.OpenWifiSettings(); }, {"[BaseSdk] OpenWifiSettings 空实现!"});
  add("OpenPhoneSettings", [](BaseSdk& s, V&) { s.OpenPhoneSettings(); }, {"[BaseSdk] OpenPhoneSettings 空实现!"});
  add("PhoneVibrate", [](BaseSdk& s, V&) { s.PhoneVibrate("light"); }, {"[BaseSdk] Vibrate 空实现!"});
  // This failure callback carries no text, hence Note and a bare "fail".
  add("GetFeatureWhitelist", [](BaseSdk& s, V& o) { s.GetFeatureWhitelist(nullptr, Note(o, "fail")); },
      {"[BaseSdk] GetFeatureWhitelist 空实现!"}, {"fail"});
  // One callback reports both outcomes through its flag. Its message repeats the log line without
  // the "[BaseSdk] " tag, giving "false:SetImRankData 空实现!".
  add("SetImRankData", [](BaseSdk& s, V& o) { s.SetImRankData("{}", [&o](bool ok, std::string m) { o.push_back(Flag(ok) + ":" + m); }); },
      {"[BaseSdk] SetImRankData 空实现!"}, {"false:SetImRankData 空实现!"});
  add("ShowImRankList", [](BaseSdk& s, V& o) { s.ShowImRankList("{}", [&o](bool ok, std::string m) { o.push_back(Flag(ok) + ":" + m); }); },
      {"[BaseSdk] ShowImRankList 空实现!"}, {"false:ShowImRankList 空实现!"});
  // Both strings are expected to be empty; the brackets and the bar make that visible as "[|]".
  add("RequestAssetDelivery", [](BaseSdk& s, V& o) { s.RequestAssetDelivery("pack", [&o](std::string a, std::string b) { o.push_back("[" + a + "|" + b + "]"); }); },
      {"[BaseSdk] RequestAssetDelivery 空实现!"}, {"[|]"});
  add("GetAssetPath", [](BaseSdk& s, V& o) { o.push_back("path:" + s.GetAssetPath("pack")); }, {"[BaseSdk] GetAssetPath 空实现!"}, {"path:"});
  add("RemovePack", [](BaseSdk& s, V&) { s.RemovePack("pack"); }, {"[BaseSdk] RemovePack 空实现!"});
  add("CancelPack", [](BaseSdk& s, V&) { s.CancelPack("pack"); }, {"[BaseSdk] CancelPack 空实现!"});
  return c;
}

struct SdkBaseLogTest : SdkFixture {
  Defaults defaults;
  std::vector<std::string> answers;
  SdkBaseLogTest() {
    // Set ahead of Instance() so that the facade starts from this channel. The overrides below can
    // come later because the defaults read them when they are called.
    appConfig = R"({"CHANNEL":"Test"})";
    TandriSdk::Instance();
    SdkPlatform::TestOverrides().deviceUniqueIdentifier = "dev-7";
    SdkPlatform::TestOverrides().screenSize = lb::Vector2{1080, 1920};
    SdkPlatform::TestOverrides().internetReachable = true;
    SdkPlatform::TestOverrides().quit = [this] { answers.push_back("quit"); };
    HttpApi::SetEndpoints(HttpEndpoints{});  // no server-information hosts set
  }
};

// What the defaults say; the engine's own debug lines (a font found for the toast) are not theirs.
std::vector<std::string> Said(const lb::LogCapture& log) {
  std::vector<std::string> out;
  // Only the level decides, so an unexpected warning or error still counts and fails the row. The
  // order of the remaining lines is kept.
  for (const auto& l : log.Lines())
    if (l.level != lb::LogLevel::Debug) out.push_back(l.text);
  return out;
}

TEST_F(SdkBaseLogTest, EveryDefaultWritesItsLineInDebugModeAndAnswersItsDefault) {
  TandriSdk::LOG_MODE = true;
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.op);
    // Rows share one log and one answers vector, so both are emptied first; otherwise a row would
    // also be compared against the lines of those before it.
    log.Clear();
    answers.clear();
    c.call(defaults, answers);
    std::vector<std::string> want;
    // The prefix is added here once, so "[BaseSdk] HideBanner  空实现！" in the table becomes
    // "[TANDRI_FORGE] [BaseSdk] HideBanner  空实现！".
    for (const auto& l : c.lines) want.push_back("[TANDRI_FORGE] " + l);
    EXPECT_EQ(Said(log), want);
    EXPECT_EQ(answers, c.answer);
  }
}

// LOG_MODE is not touched here, so the test relies on starting with it off. Comparing the answers
// again shows that they do not hang on logging: ShowVideo still fails and ShowInters still closes.
TEST_F(SdkBaseLogTest, WithDebugModeOffNoDefaultWritesAnything) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.op);
    log.Clear();
    answers.clear();
    c.call(defaults, answers);
    EXPECT_TRUE(Said(log).empty());
    EXPECT_EQ(answers, c.answer);
  }
}

TEST_F(SdkBaseLogTest, NetworkTypeIsNoWithoutReachabilityAndThenSaysNothing) {
  TandriSdk::LOG_MODE = true;
  SdkPlatform::TestOverrides().internetReachable = false;
  log.Clear();
  EXPECT_EQ(defaults.GetNetworkType(), NetworkType::NO);
  // Texts() is read without the level filter of Said(), so even a debug line would fail this.
  EXPECT_TRUE(log.Texts().empty());
}

TEST_F(SdkBaseLogTest, DeviceTypeFollowsThePlayer) {
  SdkPlatform::TestOverrides().androidPlayer = true;
  EXPECT_EQ(defaults.GetDeviceType(), DeviceType::Android);
  // Android is switched off again first, so the iPhone result does not depend on which of the two
  // flags is looked at first.
  SdkPlatform::TestOverrides().androidPlayer = false;
  SdkPlatform::TestOverrides().iPhonePlayer = true;
  EXPECT_EQ(defaults.GetDeviceType(), DeviceType::Ios);
}

TEST_F(SdkBaseLogTest, PackagedAndroidBundlesAreTheDistinctBundleFiles) {
  // Of the five entries two remain: the second "a.bundle" is a duplicate, "catalog.json" is no
  // bundle, and "x.bundle.meta" contains ".bundle" but does not end with it.
  SdkPlatform::TestOverrides().packagedAssetEntries = [](const std::string& folder) {
    EXPECT_EQ(folder, "aa/Android");
    return std::vector<std::string>{"a.bundle", "catalog.json", "b.bundle", "a.bundle", "x.bundle.meta"};
  };
  // The override expects the folder "aa/Android", so a default that asked it for "songs" would
  // fail inside the override as well.
  EXPECT_EQ(defaults.GetAAAndroidBundleFiles(), (std::vector<std::string>{"a.bundle", "b.bundle"}));
  EXPECT_TRUE(defaults.GetAndroidAssetsFiles("songs").empty());
}

}  // namespace
