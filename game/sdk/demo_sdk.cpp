#include "game/sdk/demo_sdk.h"

#include "game/sdk/tandri_sdk.h"

namespace Tandri {
namespace {
template <typename F, typename... A>
void Call(const F& f, A&&... a) {
  if (f) f(std::forward<A>(a)...);
}
}  // namespace

void DemoSdk::OnCreate() {}
void DemoSdk::InitSdk(Action success, Action) {
  TandriSdk::Log(std::string(kLogPrefix) + "InitSdk success");
  Call(success);
}
void DemoSdk::Login(Action success, Action) {
  TandriSdk::Log(std::string(kLogPrefix) + "Login success");
  Call(success);
}
void DemoSdk::LoginGoogle(Callback<std::string, std::string> success, Action) {
  TandriSdk::Log(std::string(kLogPrefix) + "LoginGoogle success");
  Call(success, std::string(kFakeGoogleUserId), std::string(kFakeGoogleUserName));
}

void TandriTestSdk::OnCreate() { TandriSdk::Log(std::string(kLogPrefix) + "OnCreate"); }
void TandriTestSdk::InitSdk(Action success, Action) {
  TandriSdk::Log(std::string(kLogPrefix) + "InitSdk");
  Call(success);
}
void TandriTestSdk::Login(Action success, Action) {
  TandriSdk::Log(std::string(kLogPrefix) + "Login");
  Call(success);
}
void TandriTestSdk::LoginGoogle(Callback<std::string, std::string> success, Action) {
  TandriSdk::Log(std::string(kLogPrefix) + "LoginGoogle");
  Call(success, std::string(kFakeGoogleUserId), std::string(kFakeGoogleUserName));
}
void TandriTestSdk::ShowVideo(const std::string& sceneName, Action success, Action) {
  TandriSdk::Log(std::string(kLogPrefix) + "ShowVideo sceneName:" + sceneName);
  Call(success);
}
bool TandriTestSdk::HasVideo() {
  TandriSdk::Log(std::string(kLogPrefix) + "HasVideo true");
  return true;
}
bool TandriTestSdk::CanShareRecord() {
  TandriSdk::Log(std::string(kLogPrefix) + "CanShareRecord true");
  return true;
}
void TandriTestSdk::ShareRecord(Action success, Callback<std::string>, Action, const std::string& title,
                                const std::vector<std::string>&) {
  TandriSdk::Log(std::string(kLogPrefix) + "ShareRecord title:" + title);
  Call(success);
}
void TandriTestSdk::ShareApp(const std::string& title, const std::string&, const std::string&, Action success) {
  TandriSdk::Log(std::string(kLogPrefix) + "ShareApp title:" + title);
  Call(success);
}

}  // namespace Tandri
