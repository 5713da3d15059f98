/*
 * Leads from a channel to a live SDK object in two steps: a fixed table gives the channel's class
 * name, and a registry of factories creates the class by that name. The table names more classes
 * than the registry has built in, so the others yield nullptr until someone registers them. The
 * registry is guarded by one mutex; the table never changes and needs none.
 */
#include "game/sdk/sdk_binding.h"

#include "game/sdk/demo_sdk.h"
#include "game/sdk/ios_sdk_instance.h"
#include "game/sdk/lumo_google_sdk.h"

#include <mutex>

namespace Tandri {

const std::map<AppChannel, SDKBindingItem>& SdkBindingTable() {
  using C = AppChannel;
  // Built on the first call and constant afterwards. Channels may share a class, as IOSInland and
  // IOSOverseas do, and then differ in their last string, "ii" and "io".
  static const std::map<AppChannel, SDKBindingItem> table{
      {C::WeChat, {"Tandri.WeChatSdk", true, "w"}},
      {C::WeChat_ASC, {"Tandri.WeChatASCSdk", false, "w2"}},
      {C::WeChat_QUBO, {"Tandri.WeChatQUBOSdk", true, "w3"}},
      {C::VivoMini, {"Tandri.VivoMiniSdk", true, "v"}},
      {C::Vivo_ASC, {"Tandri.VivoASCSdk", false, "v2"}},
      {C::Vivo_QUBO, {"Tandri.VivoQUBOSdk", true, "v3"}},
      {C::OppoMini, {"Tandri.OppoMiniSdk", true, "o"}},
      {C::Oppo_ASC, {"Tandri.OppoASCSdk", false, "o2"}},
      {C::Oppo_QUBO, {"Tandri.OppoQUBOSdk", true, "o3"}},
      {C::Google, {"Tandri.GoogleSdk", false, "g"}},
      {C::LumoGoogle, {"Tandri.LumoGoogleSdk", true, "g2"}},
      {C::Mar, {"Tandri.MarSdk", false, "a"}},
      {C::Android_Light, {"Tandri.AndroidLightSdk", false, "a2"}},
      {C::ByteDanceMiniGame, {"Tandri.ByteDanceSdk", true, "d"}},
      {C::ByteDanceMiniGameIOS, {"Tandri.ByteDanceSdk", true, "di"}},
      {C::Douyin_QUBO_Android, {"Tandri.DouyinQUBOSdk", true, "d2"}},
      {C::Douyin_QUBO_IOS, {"Tandri.DouyinQUBOSdk", true, "di2"}},
      {C::IOSInland, {"Tandri.IOSSdkInstance", false, "ii"}},
      {C::IOSOverseas, {"Tandri.IOSSdkInstance", false, "io"}},
      {C::IOS_Merrow_China, {"Tandri.IOSMerrowSdk", false, "ixc"}},
      {C::IOS_Merrow_Sea, {"Tandri.IOSMerrowSdk", false, "ixs"}},
      {C::Kuaishou_QUBO_Android, {"Tandri.KuaishouQUBOSdk", true, "k"}},
      {C::Test, {"Tandri.TandriTestSdk", false, "t"}},
  };
  return table;
}

// The pointer leads into the static table, so it stays valid and must not be freed; nullptr means
// the channel has no entry.
const SDKBindingItem* FindSdkBinding(AppChannel channel) {
  const auto& table = SdkBindingTable();
  auto it = table.find(channel);
  return it == table.end() ? nullptr : &it->second;
}

namespace {
std::mutex& RegistryMutex() {
  static std::mutex mu;
  return mu;
}
// Callers must hold RegistryMutex while they use the returned map.
std::map<std::string, SdkFactory>& Factories() {
  static std::map<std::string, SdkFactory> factories{
      {"Tandri.TandriTestSdk", [] { return std::make_unique<TandriTestSdk>(); }},
      {"Tandri.LumoGoogleSdk", [] { return std::make_unique<LumoGoogleSdk>(); }},
      {"Tandri.IOSSdkInstance", [] { return std::make_unique<IOSSdkInstance>(); }},
  };
  return factories;
}
}  // namespace

// Replaces an existing factory of the same name, the built-in ones included.
void SdkClassRegistry::Register(const std::string& classFullName, SdkFactory factory) {
  std::lock_guard lock(RegistryMutex());
  Factories()[classFullName] = std::move(factory);
}

void SdkClassRegistry::Unregister(const std::string& classFullName) {
  std::lock_guard lock(RegistryMutex());
  Factories().erase(classFullName);
}

// The factory is copied under the lock but run after its release. A factory that itself uses the
// registry would otherwise lock the same non-recursive mutex twice. An unknown name or an empty
// factory gives nullptr.
std::unique_ptr<BaseSdk> SdkClassRegistry::Create(const std::string& classFullName) {
  SdkFactory factory;
  {
    std::lock_guard lock(RegistryMutex());
    auto it = Factories().find(classFullName);
    if (it == Factories().end()) return nullptr;
    factory = it->second;
  }
  return factory ? factory() : nullptr;
}

bool SdkClassRegistry::Has(const std::string& classFullName) {
  std::lock_guard lock(RegistryMutex());
  return Factories().count(classFullName) != 0;
}

}  // namespace Tandri
