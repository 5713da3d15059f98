/*
 * Turns each reported ad outcome into a log line followed by an event for subscribers, and holds
 * the five handlers that all callers share. The reporting side calls an InvokeOn method on a
 * handler it gets from the listener, and Raise logs the handler's name with the event's before
 * invoking it.
 */
#include "game/sdk/ad_result_handler.h"

#include "game/sdk/tandri_sdk.h"

namespace Tandri {

void ADResultHandler::Raise(SdkEvent<>& event, const char* eventName) {
  TandriSdk::Log(name_ + " " + eventName);
  event.Invoke();
}

void ADResultHandler::InvokeOnShowSuccess() { Raise(OnShowSuccess, "OnShowSuccess"); }
void ADResultHandler::InvokeOnShowFail() { Raise(OnShowFail, "OnShowFail"); }
void ADResultHandler::InvokeOnAdClicked() { Raise(OnAdClicked, "OnAdClicked"); }
void ADResultHandler::InvokeOnAdClosed() { Raise(OnAdClosed, "OnAdClosed"); }

namespace {
// All five are made together the first time any is asked for, as one listener class would be.
struct Handlers {
  ADResultHandler banner{"BannerHandler"};
  ADResultHandler video{"VideoHandler"};
  ADResultHandler inter{"InterHandler"};
  ADResultHandler bigNative{"BigNativeHandler"};
  ADResultHandler floatIcon{"FloatIconHandler"};
};
Handlers& All() {
  // A function-local static is built once, even when several threads race for the first call.
  static Handlers h;
  return h;
}
}  // namespace

ADResultHandler& TandriADListener::BannerHandler() { return All().banner; }
ADResultHandler& TandriADListener::VideoHandler() { return All().video; }
ADResultHandler& TandriADListener::InterHandler() { return All().inter; }
ADResultHandler& TandriADListener::BigNativeHandler() { return All().bigNative; }
ADResultHandler& TandriADListener::FloatIconHandler() { return All().floatIcon; }

}  // namespace Tandri
