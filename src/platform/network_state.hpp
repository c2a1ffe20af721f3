// Whether the machine is connected to a network that can reach beyond it, without sending
// anything: a non-loopback interface that is up and a default route. Behind a small
// interface, so tests and callers can supply the answer.
#pragma once

#include <string_view>

namespace varnik::platform {

class NetworkState {
 public:
  virtual ~NetworkState() = default;
  virtual bool connected() = 0;
};

// The process-wide source; the system's unless another was installed.
NetworkState& networkState();
// Installs `source` (nullptr: back to the system's). Returns the previous one, or nullptr
// for the system's.
NetworkState* setNetworkState(NetworkState* source);

// The rules the system's source reads /proc/net/route and /proc/net/ipv6_route with: a
// route that is up and not a rejecting one, to every address (IPv4 destination and mask
// 0; IPv6 prefix ::/0), through an interface other than "lo".
bool hasDefaultRoute(std::string_view procNetRoute, std::string_view procNetIpv6Route);

}  // namespace varnik::platform
