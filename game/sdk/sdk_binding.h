#pragma once
// Which implementation class serves each channel, and the factories of the classes this
// program contains, found by their full names.
#include "game/sdk/base_sdk.h"
#include "game/sdk/sdk_enums.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Tandri {

struct SDKBindingItem {
  std::string ClassFullName;
  bool IsSupportCloudArchive = false;
  std::string Abbreviation;
};

// Built once, on first use.
const std::map<AppChannel, SDKBindingItem>& SdkBindingTable();
const SDKBindingItem* FindSdkBinding(AppChannel channel);

using SdkFactory = std::function<std::unique_ptr<BaseSdk>()>;

// Implementation classes by full name ("Tandri.TandriTestSdk"). The classes of this folder are
// registered from the start; a channel library registers its own before the facade is built.
class SdkClassRegistry {
public:
  static void Register(const std::string& classFullName, SdkFactory factory);
  static void Unregister(const std::string& classFullName);
  // Null when no class of that name is registered.
  static std::unique_ptr<BaseSdk> Create(const std::string& classFullName);
  static bool Has(const std::string& classFullName);
};

}  // namespace Tandri
