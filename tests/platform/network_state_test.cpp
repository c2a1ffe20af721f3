/*
 * Feeds hasDefaultRoute texts laid out like Linux's /proc/net/route and /proc/net/ipv6_route, so
 * that the outcome does not depend on the machine's own network. Two helpers build one row each,
 * and the cases vary just the fields that decide.
 */
#include "platform/network_state.hpp"

#include <gtest/gtest.h>

namespace varnik::platform {
namespace {

constexpr char kV4Heading[] = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
constexpr char kV6Zero[] = "00000000000000000000000000000000";

// Addresses, flags and mask are hexadecimal. Flag bit 0001 means up, 0002 a gateway and 0200 a
// rejecting route, so 0201 is up and still no way out.
std::string v4(const char* iface, const char* destination, const char* flags, const char* mask) {
  return std::string(iface) + "\t" + destination + "\t010200C0\t" + flags + "\t0\t0\t0\t" + mask + "\t0\t0\t0\n";
}

// The prefix length is hexadecimal too: 40 stands for 64 bits, and 00 covers every address.
std::string v6(const char* destination, const char* prefix, const char* flags, const char* iface) {
  return std::string(destination) + " " + prefix + " " + kV6Zero + " 00 " + kV6Zero + " 00000400 00000002 00000000 " +
         flags + "     " + iface + "\n";
}

TEST(NetworkState, DefaultRoutesFromTheKernelsTables) {
  const std::string subnet = v4("eth0", "000200C0", "0001", "00FFFFFF");
  struct Case {
    std::string route, ipv6;
    bool found;
  };
  const Case cases[] = {
      {"", "", false},
      {kV4Heading, "", false},
      {kV4Heading + v4("eth0", "00000000", "0003", "00000000") + subnet, "", true},
      {kV4Heading + subnet, "", false},
      {kV4Heading + v4("eth0", "00000000", "0002", "00000000"), "", false},  // not up
      {kV4Heading + v4("eth0", "00000000", "0201", "00000000"), "", false},  // rejecting
      {kV4Heading + v4("lo", "00000000", "0001", "00000000"), "", false},
      {kV4Heading + v4("eth0", "00000000", "0001", "000000FF"), "", false},  // a net, not everything
      {"", v6(kV6Zero, "00", "00000003", "wlan0"), true},
      {"", v6(kV6Zero, "00", "00200200", "lo"), false},  // the unreachable route on lo
      {"", v6("fe800000000000000000000000000000", "40", "00000001", "eth0"), false},
      {"garbage\n\n", "short line\n", false},
  };
  // A default route in either table is enough, and malformed lines count as no route.
  for (const auto& c : cases) EXPECT_EQ(hasDefaultRoute(c.route, c.ipv6), c.found) << c.route << c.ipv6;
}

}  // namespace
}  // namespace varnik::platform
