#pragma once
// The engine object "(unsdk_callback)" the native side sends its replies to. Each reply is
// turned into its record and handed to the handler the channel wired in.
#include "engine/core/component.h"
#include "engine/platform/native_bridge.h"
#include "game/sdk/lumo_results.h"

#include <functional>
#include <optional>
#include <string>

namespace Tandri {

class LumoGoogleCallback : public lb::Component, public lb::MessageReceiver {
public:
  static constexpr const char* kObjectName = "(unsdk_callback)";

  // The channel whose handlers are wired in (a rebuilt facade takes the object over).
  const void* owner = nullptr;
  std::function<void(std::optional<LumoLoginResult>)> _loginResult;
  std::function<void(std::optional<LumoLoginResult>)> _loginGoogleResult;
  std::function<void(const LumoAdResult&)> _adResult;
  std::function<void(const LumoGameResult&)> _archiveResult;
  std::function<void(const std::string&)> _remoteConfigResult;
  std::function<void(const std::string&, const std::string&)> _requestAssetDeliveryResult;

  void OnLoginSuc(const std::string& json);
  void OnLoginGoogleSuc(const std::string& json);
  void OnAdResult(const std::string& json);
  void OnGameResult(const std::string& json);
  void OnRemoteResult(const std::string& json);
  void OnPadResult(const std::string& json);

  bool ReceiveMessage(const std::string& method, const std::string& argument) override;
};

}  // namespace Tandri
