/*
 * Tells whether the machine has a network, and whether it is a local or a mobile-data one, by
 * looking through its interfaces. Install hands Checked to Application as the provider, and
 * Reachability installs it again before each question, so it needs no earlier setup. Checked puts
 * the environment variable first and otherwise answers from a scan that it keeps for a second.
 */
#include "engine/net/network.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lb {

NetworkReachability Network::FromInterfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  NetworkReachability best = NetworkReachability::NotReachable;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    // An entry may come without an address, so the pointer is tested before its family is read.
    if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    const int family = i->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const std::string name = i->ifa_name ? i->ifa_name : "";
    const bool carrier = name.rfind("wwan", 0) == 0 || name.rfind("rmnet", 0) == 0 || name.rfind("ppp", 0) == 0 ||
                         name.rfind("ccmni", 0) == 0 || name.rfind("pdp_ip", 0) == 0;
    // A local network beats mobile data and ends the search; after a carrier match the loop goes
    // on, as a later entry may be local. Leaving by break still reaches freeifaddrs.
    if (!carrier) {
      best = NetworkReachability::ReachableViaLocalAreaNetwork;
      break;
    }
    best = NetworkReachability::ReachableViaCarrierDataNetwork;
  }
  freeifaddrs(list);
  return best;
}

namespace {
std::optional<NetworkReachability> FromEnvironment() {
  const char* v = std::getenv("LANEBEAT_REACHABILITY");
  if (!v) return std::nullopt;
  if (std::strcmp(v, "none") == 0) return NetworkReachability::NotReachable;
  if (std::strcmp(v, "carrier") == 0) return NetworkReachability::ReachableViaCarrierDataNetwork;
  if (std::strcmp(v, "lan") == 0) return NetworkReachability::ReachableViaLocalAreaNetwork;
  // An unknown value counts as unset.
  return std::nullopt;
}

NetworkReachability Checked() {
  if (auto env = FromEnvironment()) return *env;
  // The game asks every frame; the interfaces are looked at about once a second.
  using Clock = std::chrono::steady_clock;
  static Clock::time_point last{};
  static NetworkReachability cached = NetworkReachability::NotReachable;
  const auto now = Clock::now();
  // A zero `last` means no scan has been made yet.
  if (last == Clock::time_point{} || now - last > std::chrono::seconds(1)) {
    cached = Network::FromInterfaces();
    last = now;
  }
  return cached;
}
}  // namespace

void Network::Install() { Application::SetReachabilityProvider(&Checked); }

NetworkReachability Network::Reachability() {
  Install();
  return Application::internetReachability();
}

}  // namespace lb
