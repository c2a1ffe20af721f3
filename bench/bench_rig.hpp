// What the benchmarks of the server share: a member call of a VARNIK_FBH21 object through
// the bus, and the device component alone in the benchmark's process (set up by the KT810X
// model, pointed at a device simulator's loopback TCP port), for comparing the server with
// what the device component itself spends on a command.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "support/bus_rig.hpp"
#include "common/errors/err_container.hpp"
#include "common/utility/fd_misc.hpp"
#include "device/core/fiscal_device.hpp"
#include "device/models/fba_model.hpp"

namespace varnik::bench {

// A member call of a VARNIK_FBH21 object; its Int32 result, or -999 when the call failed.
inline std::int32_t callInt(testing::BusClient& client, const std::string& path, const char* member,
                            const std::function<void(sd_bus_message*)>& arguments = nullptr) {
  return client.callInt(platform::automation::kBusName, path.c_str(), "org.varnik.IVARNIK_FBH21", member, arguments);
}

struct LocalDevice {
  explicit LocalDevice(std::uint16_t port) {
    device.set_errContainer(&errors);
    device.set_Misc(&misc);
    model.set_fCore(&device);
    device.add_DefaultDelimiters();
    device.set_CommunicationType(device::TCommunicationType::ct_TCPIP);
    device.TCPIP().set_port(port);
  }
  // 0 when the connection is open.
  std::int32_t open() { return device.TCPIP().openConnection(); }
  void close() { device.TCPIP().closeConnection(); }

  common::TErrContainer errors;
  common::TFDMisc misc;
  device::TFiscalDevice device;
  device::TFBA_KT810X model;
};

}  // namespace varnik::bench
