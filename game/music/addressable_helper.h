#pragma once
// A thin layer over the addressable-asset loader, in the catalogue's terms.
#include <functional>
#include <string>

#include "engine/content/addressables.h"

class AddressableHelper {
public:
  // Starts loading one asset and answers its handle.
  static lb::AssetHandle LoadAssetAsync(const std::string& path, const std::string& type = {});
  // Loads every asset carrying the label; eachCallBack runs for each that loaded.
  static lb::LabelHandle LoadAssetsAsync(const std::string& label, std::function<void(const lb::AssetHandle&)> eachCallBack);
};
