/*
 * Implements two fake channels that let the game run its login, ad and sharing flows without a
 * real SDK. Each operation logs a line and runs its success callback before returning, so fail and
 * cancel handlers are never exercised here. They keep no state and require no order of calls.
 */
#include "game/sdk/demo_sdk.h"

#include "game/sdk/tandri_sdk.h"

namespace Tandri {
namespace {
// Logs what the fake channel did (its prefix first) and answers at once.
template <typename F, typename... A>
void Answer(const char* prefix, const std::string& what, const F& f, A&&... a) {
  // Logging comes first, so the line precedes any output from the callback, which may itself call
  // the channel again.
  TandriSdk::Log(prefix + what);
  if (f) f(std::forward<A>(a)...);
}
}  // namespace

void DemoSdk::OnCreate() {}
void DemoSdk::InitSdk(Action success, Action) { Answer(kLogPrefix, "InitSdk success", success); }
void DemoSdk::Login(Action success, Action) { Answer(kLogPrefix, "Login success", success); }
void DemoSdk::LoginGoogle(Callback<std::string, std::string> success, Action) {
  // The id goes before the name; the receiving callback tells them apart by position alone.
  Answer(kLogPrefix, "LoginGoogle success", success, std::string(kFakeGoogleUserId), std::string(kFakeGoogleUserName));
}

void TandriTestSdk::OnCreate() { TandriSdk::Log(std::string(kLogPrefix) + "OnCreate"); }
void TandriTestSdk::InitSdk(Action success, Action) { Answer(kLogPrefix, "InitSdk", success); }
void TandriTestSdk::Login(Action success, Action) { Answer(kLogPrefix, "Login", success); }
void TandriTestSdk::LoginGoogle(Callback<std::string, std::string> success, Action) {
  Answer(kLogPrefix, "LoginGoogle", success, std::string(kFakeGoogleUserId), std::string(kFakeGoogleUserName));
}
void TandriTestSdk::ShowVideo(const std::string& sceneName, Action success, Action) {
  Answer(kLogPrefix, "ShowVideo sceneName:" + sceneName, success);
}
bool TandriTestSdk::HasVideo() {
  TandriSdk::Log(std::string(kLogPrefix) + "HasVideo true");
  // Matches the ShowVideo override above, which reports success whenever it is called.
  return true;
}
bool TandriTestSdk::CanShareRecord() {
  TandriSdk::Log(std::string(kLogPrefix) + "CanShareRecord true");
  return true;
}
void TandriTestSdk::ShareRecord(Action success, Callback<std::string>, Action, const std::string& title,
                                const std::vector<std::string>&) {
  // Only the title is logged; the topics are ignored.
  Answer(kLogPrefix, "ShareRecord title:" + title, success);
}
void TandriTestSdk::ShareApp(const std::string& title, const std::string&, const std::string&, Action success) {
  Answer(kLogPrefix, "ShareApp title:" + title, success);
}

}  // namespace Tandri
