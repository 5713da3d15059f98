/*
 * Passes both calls straight to lb::Addressables, so path, type and label mean here what they mean
 * to that loader.
 */
#include "game/music/addressable_helper.h"

lb::AssetHandle AddressableHelper::LoadAssetAsync(const std::string& path, const std::string& type) {
  return lb::Addressables::LoadAsync(path, type);
}

lb::LabelHandle AddressableHelper::LoadAssetsAsync(const std::string& label, std::function<void(const lb::AssetHandle&)> eachCallBack) {
  return lb::Addressables::LoadAllByLabel(label, std::move(eachCallBack));
}
