/*
 * Pairs four subscribable ad events with the methods that raise them, and hands out one shared
 * handler per ad kind through static accessors. Subscribers and the reporting side must use the
 * same accessor to meet on one object.
 */
#pragma once
// Process-wide sinks for the ad events a channel reports; anyone may subscribe.
#include "game/sdk/sdk_event.h"

#include <string>

namespace Tandri {

class ADResultHandler {
public:
  explicit ADResultHandler(std::string name = "unknown") : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }

  SdkEvent<> OnShowSuccess;
  SdkEvent<> OnShowFail;
  SdkEvent<> OnAdClicked;
  SdkEvent<> OnAdClosed;

  void InvokeOnShowSuccess();
  void InvokeOnShowFail();
  void InvokeOnAdClicked();
  void InvokeOnAdClosed();

private:
  void Raise(SdkEvent<>& event, const char* eventName);
  // Prefixes the log line written for each event.
  std::string name_;
};

class TandriADListener {
public:
  static ADResultHandler& BannerHandler();
  static ADResultHandler& VideoHandler();
  static ADResultHandler& InterHandler();
  static ADResultHandler& BigNativeHandler();
  static ADResultHandler& FloatIconHandler();
};

}  // namespace Tandri
