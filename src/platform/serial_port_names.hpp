// Which device a serial port number opens. Port n is, in this order:
// - the device the environment variable VARNIK_COM<n> names, when it is set and not empty;
// - the device the ports file names for it: ports.conf in the folder "varnik" of the user's
//   configuration folder ($XDG_CONFIG_HOME, else $HOME/.config), lines COM<n>=<device path>,
//   for example a /dev/serial/by-id/ name of a USB serial adapter;
// - /dev/ttyS<n-1>.
// A server started by the bus does not get the environment of the client's shell, so the
// ports file is where an integrator names the printer's device.
//
// The file is read each time a port is resolved or the mapping is listed: an edit counts from
// the next open on, without a restart. Its lines are taken strictly: blank lines and lines
// whose first character (after blanks) is "#" are skipped; COM<n>=<path>, with n from 1 to
// 2147483647 written without a sign or leading zeros and blanks allowed around both parts,
// names a device. A line that is none of these is ignored; a line that names a port with a
// path that is not absolute or holds control characters leaves that port without a device
// (its open fails and says why) rather than opening another one; a second line for a port
// is ignored. What was ignored is said once on standard error for each content of the file.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnik::platform {

struct PortTarget {
  std::string path;     // the device; empty when the port has none (problem says why)
  std::string problem;  // why a mapped port has no device
};

class SerialPortNames {
 public:
  static constexpr int kMaxPortNumber = 2147483647;

  // The ports file, or nothing when there is no configuration folder (no HOME).
  static std::optional<std::string> portsFilePath();
  // The device of port n by the rules above; an empty path for n < 1.
  static PortTarget resolve(int portNumber);
  // Every port that a variable or the ports file names, by number (a variable wins).
  static std::map<int, PortTarget> mapped();
  // Writes the commented example of the ports file when there is none; an existing file is
  // never touched. True when the file exists afterwards; else false with the reason.
  static bool writeExample(std::string& error);

  // The entries of a ports file's content and the texts of the lines it ignores ("<where>:
  // <line number>: ..."), by the rules above.
  static std::map<int, PortTarget> parse(std::string_view content, std::string_view where,
                                         std::vector<std::string>& ignored);
  static const char* exampleText();
};

}  // namespace varnik::platform
