#include "server/fbh21_system_info.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/folders.hpp"
#include "platform/text.hpp"

namespace varnik::server {

namespace {

using platform::Folders;
using platform::fromUtf8;

std::u16string orEmpty(const std::optional<std::u16string>& v) { return v ? *v : std::u16string(); }
std::u16string under(const std::optional<std::u16string>& folder, const char16_t* sub) {
  return folder ? *folder + sub : std::u16string();
}
std::u16string number(std::uint64_t v) { return fromUtf8(std::to_string(v)); }

std::optional<std::u16string> envFolder(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v != '/') return std::nullopt;
  return Folders::withDelimiter(fromUtf8(v));
}

std::u16string cacheHome() {
  if (auto v = envFolder("XDG_CACHE_HOME")) return *v;
  return under(Folders::home(), u".cache/");
}

std::u16string currentFolder() {
  std::array<char, 4096> buf{};
  if (::getcwd(buf.data(), buf.size()) == nullptr) return {};
  return Folders::withDelimiter(fromUtf8(buf.data()));
}

std::u16string tempFolder() {
  if (auto v = envFolder("TMPDIR")) return *v;
  return u"/tmp/";
}

std::u16string hostName() {
  std::array<char, 256> buf{};
  if (::gethostname(buf.data(), buf.size() - 1) != 0) return {};
  return fromUtf8(buf.data());
}

// The DNS domain: the rest of a fully qualified host name, else the resolver's "domain" or
// first "search" entry. No query is sent.
std::u16string domainName() {
  const std::u16string host = hostName();
  if (const std::size_t dot = host.find(u'.'); dot != std::u16string::npos) return host.substr(dot + 1);
  std::ifstream in("/etc/resolv.conf");
  std::string line, search;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key, value;
    words >> key >> value;
    if (key == "domain" && !value.empty()) return fromUtf8(value);
    if (key == "search" && search.empty()) search = value;
  }
  return fromUtf8(search);
}

// The IPv4 address of the first interface that is up and is not a loopback.
std::u16string ipAddress() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return {};
  std::u16string result;
  for (ifaddrs* a = list; a != nullptr && result.empty(); a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    if ((a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) result = fromUtf8(text);
  }
  ::freeifaddrs(list);
  return result;
}

std::u16string userName() {
  passwd pw{};
  passwd* found = nullptr;
  std::array<char, 4096> buf{};
  if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) != 0 || found == nullptr) return {};
  return fromUtf8(pw.pw_name);
}

// A value of /etc/os-release (else /usr/lib/os-release), its quotes removed.
std::u16string osRelease(const std::string& key) {
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(path);
    if (!in) continue;
    std::string line;
    while (std::getline(in, line)) {
      if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
      std::string v = line.substr(key.size() + 1);
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
      return fromUtf8(v);
    }
    return {};
  }
  return {};
}

// Part n (0 major, 1 minor, 2 build) of the kernel release "6.1.0-18-amd64".
std::u16string kernelVersionPart(int n) {
  utsname u{};
  if (::uname(&u) != 0) return {};
  std::string release = u.release;
  std::size_t pos = 0;
  for (int i = 0;; ++i) {
    std::size_t end = pos;
    while (end < release.size() && release[end] >= '0' && release[end] <= '9') ++end;
    if (end == pos) return {};
    if (i == n) return fromUtf8(release.substr(pos, end - pos));
    if (end >= release.size() || release[end] != '.') return {};
    pos = end + 1;
  }
}

// The product type from the machine's chassis, in the padded texts of the product types.
std::u16string productType() {
  std::ifstream in("/sys/class/dmi/id/chassis_type");
  int chassis = 0;
  in >> chassis;
  static const std::set<int> workstations{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 24, 30, 31, 32, 35, 36};
  static const std::set<int> servers{17, 23, 25, 28, 29};
  if (workstations.count(chassis) != 0) return u"Work Station     ";
  if (servers.count(chassis) != 0) return u"Server          ";
  return u"Unknown         ";
}

// The desktop's work area (_NET_WORKAREA of the current desktop, else the whole screen):
// left, top, right, bottom in pixels; nothing without a display.
std::optional<std::array<long, 4>> workArea() {
  if (std::getenv("DISPLAY") == nullptr) return std::nullopt;
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return std::nullopt;
  const Window root = DefaultRootWindow(d);
  std::array<long, 4> area{0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom workarea = XInternAtom(d, "_NET_WORKAREA", True);
  if (workarea != None &&
      XGetWindowProperty(d, root, workarea, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr && format == 32 && count >= 4) {
    const auto* v = reinterpret_cast<const long*>(data);
    area = {v[0], v[1], v[0] + v[2], v[1] + v[3]};
  }
  if (data != nullptr) XFree(data);
  XCloseDisplay(d);
  return area;
}

std::u16string workAreaPart(int i) {
  const auto area = workArea();
  return area ? fromUtf8(std::to_string((*area)[static_cast<std::size_t>(i)])) : std::u16string();
}

// A value of /proc/meminfo in bytes (0 when missing).
std::uint64_t memInfo(const std::string& key) {
  std::ifstream in("/proc/meminfo");
  std::string name;
  std::uint64_t kib = 0;
  std::string unit;
  while (in >> name >> kib) {
    std::getline(in, unit);
    if (name == key + ":") return kib * 1024;
  }
  return 0;
}

// The process's address space: its limit when one is set, else what the architecture gives
// a user process.
std::uint64_t totalVirtual() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) return lim.rlim_cur;
  return sizeof(void*) == 8 ? (std::uint64_t{1} << 47) - 4096 : std::uint64_t{3} << 30;
}

std::uint64_t usedVirtual() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, 7, "VmSize:") == 0) return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
  return 0;
}

std::u16string swapUsagePercent() {
  const std::uint64_t total = memInfo("SwapTotal");
  if (total == 0) return u"0";
  return number((total - memInfo("SwapFree")) * 100 / total);
}

using Source = std::function<std::u16string()>;
std::u16string none() { return {}; }

// One source per search key, in the order of the data module's key list.
const std::vector<Source>& sources() {
  static const std::vector<Source> table{
      [] { return orEmpty(Folders::dataHome()); },                           // Folders.AppData
      [] { return orEmpty(Folders::commonAppData()); },                      // Folders.Common.AppData
      none,                                                                  // Folders.Common.Desktop.Directory
      none,                                                                  // Folders.Common.Favorites
      [] { return std::u16string(u"/usr/share/"); },                         // Folders.Common.Files
      [] { return std::u16string(u"/usr/share/applications/"); },            // Folders.Common.Programs
      none,                                                                  // Folders.Common.Startmenu
      [] { return std::u16string(u"/etc/xdg/autostart/"); },                 // Folders.Common.Startup
      none,                                                                  // Folders.Cookies
      currentFolder,                                                         // Folders.Current
      [] { return orEmpty(Folders::userDir("DESKTOP")); },                   // Folders.Desktop
      [] { return orEmpty(Folders::userDir("DESKTOP")); },                   // Folders.Desktop.Directory
      none,                                                                  // Folders.Favorites
      [] { return std::u16string(u"/usr/share/fonts/"); },                   // Folders.Fonts
      none,                                                                  // Folders.History
      cacheHome,                                                             // Folders.InternetCache
      none,                                                                  // Folders.Nethood
      [] { return orEmpty(Folders::userDir("DOCUMENTS")); },                 // Folders.Personal
      none,                                                                  // Folders.Printhood
      [] { return orEmpty(Folders::home()); },                               // Folders.Profile
      [] { return std::u16string(u"/opt/"); },                               // Folders.ProgramFiles
      none,                                                                  // Folders.Recent
      none,                                                                  // Folders.SendTo
      [] { return under(Folders::dataHome(), u"applications/"); },           // Folders.StartMenu
      [] { return under(Folders::configHome(), u"autostart/"); },            // Folders.Startup
      [] { return std::u16string(u"/usr/lib/"); },                           // Folders.System
      tempFolder,                                                            // Folders.Temp
      [] { return orEmpty(Folders::userDir("TEMPLATES")); },                 // Folders.Templates
      [] { return std::u16string(u"/"); },                                   // Folders.Windows
      domainName,                                                            // Identification.DomainName
      ipAddress,                                                             // Identification.IPAddress
      hostName,                                                              // Identification.LocalComputerName
      userName,                                                              // Identification.LocalUserName
      none,                                                                  // Identification.LocalWorkgroup
      [] { return osRelease("PRETTY_NAME"); },                               // OS.OSVersion
      [] { return osRelease("ID"); },                                        // OS.Product.ID
      [] { return osRelease("NAME"); },                                      // OS.Product.Name
      productType,                                                           // OS.Product.Type
      none,                                                                  // OS.ServicePackVersion
      [] { return kernelVersionPart(2); },                                   // OS.Version.Build
      none,                                                                  // OS.Version.CSDString
      [] { return kernelVersionPart(0); },                                   // OS.Version.Major
      [] { return kernelVersionPart(1); },                                   // OS.Version.Minor
      [] { return workAreaPart(3); },                                        // System.WorkArea.Bottom
      [] { return workAreaPart(0); },                                        // System.WorkArea.Left
      [] { return workAreaPart(2); },                                        // System.WorkArea.Right
      [] { return workAreaPart(1); },                                        // System.WorkArea.Top
      [] { return number(memInfo("MemAvailable") + memInfo("SwapFree")); },  // Memory.Free.PageFileMemory
      [] { return number(memInfo("MemAvailable")); },                        // Memory.Free.PhysicalMemory
      [] {                                                                   // Memory.Free.VirtualMemory
        const std::uint64_t total = totalVirtual(), used = usedVirtual();
        return number(total > used ? total - used : 0);
      },
      [] { return number(memInfo("SwapTotal")); },                        // Memory.Swap.FileSize
      swapUsagePercent,                                                   // Memory.Swap.FileUsage
      [] { return number(memInfo("MemTotal") + memInfo("SwapTotal")); },  // Memory.Total.PageFileMemory
      [] { return number(memInfo("MemTotal")); },                         // Memory.Total.PhysicalMemory
      [] { return number(totalVirtual()); },                              // Memory.Total.VirtualMemory
  };
  return table;
}

}  // namespace

std::u16string systemInfoValue(std::size_t index) {
  const auto& table = sources();
  static_assert(kSystemInfoKeyCount == 55);
  return index < table.size() ? table[index]() : std::u16string();
}

}  // namespace varnik::server
