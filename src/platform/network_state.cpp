/*
 * Answers connected() from two local sources: the interface list is checked first, and only when
 * it shows a running non-loopback entry are the two route tables read and judged. One line walker
 * serves both tables, with a parser for each column layout, so the route rules work on plain text.
 * An atomic pointer selects the process-wide source; installing one takes no ownership of it.
 */
#include "platform/network_state.hpp"

#include <ifaddrs.h>
#include <net/if.h>

#include <atomic>
#include <sstream>
#include <string>

#include "platform/file_io.hpp"

namespace varnik::platform {

namespace {

constexpr unsigned kRouteUp = 0x0001;      // RTF_UP
constexpr unsigned kRouteReject = 0x0200;  // RTF_REJECT

// stoul stops at the first non-hex character and throws only when no digit leads: the heading word
// "Destination" reads as 0xDE, which is not a default route.
unsigned hexValue(const std::string& text) { return static_cast<unsigned>(std::stoul(text, nullptr, 16)); }

bool anyLine(std::string_view table, bool (*isDefault)(std::istringstream&)) {
  std::istringstream lines{std::string(table)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    try {
      if (isDefault(fields)) return true;
    } catch (const std::exception&) {
      // The heading, or a line this reader does not know.
    }
  }
  return false;
}

// Iface Destination Gateway Flags RefCnt Use Metric Mask ...
bool ipv4Default(std::istringstream& f) {
  std::string iface, destination, gateway, flags, refCount, use, metric, mask;
  if (!(f >> iface >> destination >> gateway >> flags >> refCount >> use >> metric >> mask)) return false;
  // Flags "0003" with destination and mask "00000000" pass; "0203" has the reject bit and fails.
  const unsigned bits = hexValue(flags);
  return iface != "lo" && hexValue(destination) == 0 && hexValue(mask) == 0 && (bits & kRouteUp) != 0 &&
         (bits & kRouteReject) == 0;
}

// destination prefix-length source source-length next-hop metric refcount use flags iface
bool ipv6Default(std::istringstream& f) {
  std::string destination, prefix, source, sourcePrefix, nextHop, metric, refCount, use, flags, iface;
  if (!(f >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refCount >> use >> flags >> iface))
    return false;
  const unsigned bits = hexValue(flags);
  // Compared as text, because a full 32-digit address does not fit the integer that hexValue
  // returns.
  return iface != "lo" && destination == std::string(32, '0') && hexValue(prefix) == 0 && (bits & kRouteUp) != 0 &&
         (bits & kRouteReject) == 0;
}

bool interfaceUp() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  bool up = false;
  for (const ifaddrs* a = list; a != nullptr && !up; a = a->ifa_next) {
    up = (a->ifa_flags & IFF_UP) != 0 && (a->ifa_flags & IFF_RUNNING) != 0 && (a->ifa_flags & IFF_LOOPBACK) == 0;
  }
  ::freeifaddrs(list);
  return up;
}

class SystemNetworkState final : public NetworkState {
 public:
  bool connected() override {
    if (!interfaceUp()) return false;
    std::string v4, v6;
    readWholeFile("/proc/net/route", v4);
    readWholeFile("/proc/net/ipv6_route", v6);
    return hasDefaultRoute(v4, v6);
  }
};

SystemNetworkState systemState;
std::atomic<NetworkState*> current{&systemState};

}  // namespace

bool hasDefaultRoute(std::string_view procNetRoute, std::string_view procNetIpv6Route) {
  return anyLine(procNetRoute, ipv4Default) || anyLine(procNetIpv6Route, ipv6Default);
}

NetworkState& networkState() { return *current.load(std::memory_order_acquire); }

NetworkState* setNetworkState(NetworkState* source) {
  // The system source is reported as nullptr, so handing the returned value back to this function
  // restores what was there. An installed object must outlive callers still using the reference
  // from networkState().
  NetworkState* previous = current.exchange(source != nullptr ? source : &systemState);
  return previous == &systemState ? nullptr : previous;
}

}  // namespace varnik::platform
