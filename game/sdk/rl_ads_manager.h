#pragma once
// The game's side of ads and analytics. This build shows no ads: an interstitial request
// completes at once and banners stay hidden; analytics go to the SDK facade at level 10.
#include "game/core/mono_singleton.h"
#include "game/sdk/kv_items.h"

#include <functional>
#include <string>
#include <vector>

class RLAdsManager : public MonoSingleton<RLAdsManager> {
public:
  bool showDebug = false;

  void Awake() override;

  // Calls onclose before it returns; noad is never called (there is no ad to skip).
  void ShowInters(const std::string& sceneName, std::function<void()> noad, std::function<void()> onclose);
  void ShowBanner();
  void HideBanner();

  void DotEvent(const std::string& eventName, const std::string& field, const std::string& value);
  void DotEvent(const std::string& eventName, const std::string& field, const char* value);
  void DotEvent(const std::string& eventName, const std::string& field, int32_t value);
  void DotEvent(const std::string& eventName, const std::string& field, float value);
  void DoEventMultiple(const std::string& eventName, const std::vector<Tandri::SdkValue>& keyValues);
  // The first length/2 pairs of key, value, key, value ...
  void SetUserProp(const std::vector<Tandri::SdkValue>& keyValues);
};
