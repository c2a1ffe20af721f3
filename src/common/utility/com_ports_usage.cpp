#include "common/utility/com_ports_usage.hpp"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <map>

#include "common/utility/guarded.hpp"
#include "platform/serial_port_names.hpp"
#include "platform/file_io.hpp"
#include "platform/text.hpp"

namespace varnik::common {

namespace {

bool isCharacterDevice(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISCHR(st.st_mode);
}

// The port type the kernel keeps for a tty, from sysfs; for a port that cannot be opened
// (in use by another program, or no right to open it).
bool sysfsKnowsType(const std::string& path) {
  const std::string name = path.substr(path.rfind('/') + 1);
  std::ifstream in("/sys/class/tty/" + name + "/type");
  int type = PORT_UNKNOWN;
  return (in >> type) && type != PORT_UNKNOWN;
}

// Opened without waiting for a carrier; the serial-info ioctl reports PORT_UNKNOWN for a
// node without a UART behind it.
bool isSerialHardware(const std::string& path) {
  const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return errno != ENOENT && errno != ENODEV && errno != ENXIO && sysfsKnowsType(path);
  serial_struct info{};
  return ::ioctl(fd.get(), TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
}

}  // namespace

bool TComPortsUsage::fill_List(platform::StringList* targetItems) const {
  if (targetItems == nullptr) return false;
  return detail::guarded(false, [&] {
    targetItems->Clear();
    // The rule by which platform::SerialPort opens port n: a port that a variable or the
    // ports file names is there when its device is; any other is its numbered UART.
    const std::map<int, platform::PortTarget> mapped = platform::SerialPortNames::mapped();
    const auto add = [&](int port) { targetItems->Add(u"COM " + platform::intToStr(port)); };
    auto named = mapped.begin();
    for (int port = 1; port <= kMaxPort; ++port) {
      if (named != mapped.end() && named->first == port) {
        if (isCharacterDevice(named->second.path.c_str())) add(port);
        ++named;
      } else if (isSerialHardware(ttyPrefix_ + std::to_string(port - 1))) {
        add(port);
      }
    }
    for (; named != mapped.end(); ++named)
      if (isCharacterDevice(named->second.path.c_str())) add(named->first);
    return !targetItems->empty();
  });
}

int TComPortsUsage::calculate_FromText(std::u16string_view sourceText) {
  std::u16string_view text = detail::trim(sourceText);
  if (text.empty()) return -1;
  if (const auto at = text.find(u"COM "); at != std::u16string_view::npos) {
    text = text.substr(at + 4);
  } else if (const auto at3 = text.find(u"COM"); at3 != std::u16string_view::npos) {
    text = text.substr(at3 + 3);
  }
  text = detail::trim(text);
  std::string digits;
  for (char16_t c : text) {
    if (c > 0x7F) return -1;
    digits.push_back(static_cast<char>(c));
  }
  int value = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return error == std::errc() && end == digits.data() + digits.size() && !digits.empty() ? value : -1;
}

}  // namespace varnik::common
