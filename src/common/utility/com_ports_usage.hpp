// The serial ports of the machine by their numbers, for a port choice, and a port name
// turned back into its number. A port that VARNIK_COM<n> or the ports file names
// (platform/serial_port_names.hpp) exists when its device does; any other port n exists
// when /dev/ttyS<n-1> is a serial port with hardware behind it (the kernel reports a known
// port type: the phantom ttyS nodes of a machine are not listed). Names are "COM", a blank
// and the number.
#pragma once

#include <string>
#include <string_view>

#include "platform/string_list.hpp"

namespace varnik::common {

class TComPortsUsage {
 public:
  static constexpr int kMaxPort = 255;

  // `ttyPrefix` is where the numbered devices are when no variable names one; a test
  // points it at a folder of its own.
  explicit TComPortsUsage(std::string ttyPrefix = "/dev/ttyS") : ttyPrefix_(std::move(ttyPrefix)) {}

  // Clears the list and fills it with the names of the ports that exist (1 to 255, and any
  // higher number a variable or the ports file names), in ascending order; true when at
  // least one was found, false without a list.
  bool fill_List(platform::StringList* targetItems) const;
  // The number in a port name: what follows "COM " or else "COM", or else the whole text;
  // -1 for a blank text or when that part is no integer.
  static int calculate_FromText(std::u16string_view sourceText);

 private:
  std::string ttyPrefix_;
};

}  // namespace varnik::common
