#pragma once
// Whether any network is there, as the game asks before it tries the content host.
#include "engine/core/application.h"

#include <optional>

namespace lb {

class Network {
public:
  // Application::internetReachability() answers this once Install() has run; an override
  // (tests, or LANEBEAT_REACHABILITY=none|carrier|lan) wins over the machine's interfaces.
  static NetworkReachability Reachability();
  static void Install();
  static void Override(std::optional<NetworkReachability> value) { Application::OverrideReachability(value); }
  // What the interfaces say, ignoring overrides: an interface that is up, not loopback and
  // has an address; mobile-data interface names count as the carrier.
  static NetworkReachability FromInterfaces();
};

}  // namespace lb
