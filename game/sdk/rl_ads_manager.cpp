/*
 * Stands between the game and the SDK facade. Ad requests are finished locally or only hidden,
 * while analytics events and user properties are passed on to TandriSdk. The DotEvent overloads
 * differ only in the value type they forward.
 */
#include "game/sdk/rl_ads_manager.h"

#include "engine/core/application.h"
#include "game/sdk/tandri_sdk.h"

using Tandri::EventLevel;
using Tandri::TandriSdk;

void RLAdsManager::Awake() {
  // Outside the Linux editor the flag is forced off, whatever it was set to before.
  if (lb::Application::platform() != lb::RuntimePlatform::LinuxEditor) showDebug = false;
}

// The callback runs inside this call, so the caller must have its state ready beforehand. An empty
// onclose is allowed.
void RLAdsManager::ShowInters(const std::string&, std::function<void()>, std::function<void()> onclose) {
  if (onclose) onclose();
}

void RLAdsManager::ShowBanner() {}

void RLAdsManager::HideBanner() { TandriSdk::Instance()->HideBanner(); }

void RLAdsManager::DotEvent(const std::string& eventName, const std::string& field, const std::string& value) {
  TandriSdk::Instance()->DotEvent(eventName, field, value, EventLevel::Level_10);
}
void RLAdsManager::DotEvent(const std::string& eventName, const std::string& field, const char* value) {
  TandriSdk::Instance()->DotEvent(eventName, field, value, EventLevel::Level_10);
}
void RLAdsManager::DotEvent(const std::string& eventName, const std::string& field, int32_t value) {
  TandriSdk::Instance()->DotEvent(eventName, field, value, EventLevel::Level_10);
}
void RLAdsManager::DotEvent(const std::string& eventName, const std::string& field, float value) {
  TandriSdk::Instance()->DotEvent(eventName, field, value, EventLevel::Level_10);
}

void RLAdsManager::DoEventMultiple(const std::string& eventName, const std::vector<Tandri::SdkValue>& keyValues) {
  TandriSdk::Instance()->DoEventMultipleWithLevel(eventName, EventLevel::Level_10, keyValues);
}

void RLAdsManager::SetUserProp(const std::vector<Tandri::SdkValue>& keyValues) {
  Tandri::KVItems items;
  // Testing i + 1 leaves out a last key without a value: of five entries, two pairs are added and
  // the fifth is dropped.
  for (size_t i = 0; i + 1 < keyValues.size(); i += 2) items.Add(keyValues[i], keyValues[i + 1]);
  TandriSdk::Instance()->SetUserProperty(items);
}
