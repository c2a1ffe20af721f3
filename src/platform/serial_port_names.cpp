/*
 * Maps serial port numbers to device paths from the environment and a ports file. Both resolve(),
 * for one port, and mapped(), for all named ones, go through fileEntries(), which reads the file,
 * has parse() take it apart and prints the complaints. No entries are kept between calls; the only
 * shared state is the last text printed, under a mutex. An unreadable file yields no entries, so
 * its ports fall back to the computed name, while a bad device on a line stays with its port as a
 * problem text.
 */
#include "platform/serial_port_names.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/file_io.hpp"
#include "platform/folders.hpp"
#include "platform/text.hpp"

// Walked by variableEntries(), since getenv() finds only a name known in full and cannot search by
// prefix.
extern char** environ;

namespace varnik::platform {

namespace {

constexpr std::string_view kVariablePrefix = "VARNIK_COM";
// A ports file holds a few lines; anything larger is not one.
constexpr off_t kMaxFileSize = 64 * 1024;

// The number of "COM<n>" (or of the digits alone): 1 to 2147483647, no sign, no leading zero.
std::optional<int> portNumber(std::string_view digits) {
  // Refusing a leading zero gives each port a single spelling: "01" cannot stand beside "1" as a
  // second name for it.
  if (digits.empty() || digits.front() == '0') return std::nullopt;
  int n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // from_chars() stops quietly at the first character that is no digit, so "3x" gives 3 and only
  // the comparison of `end` refuses it. It also accepts a minus sign, which n < 1 catches;
  // 2147483648 comes back as an out-of-range error.
  if (error != std::errc() || end != digits.data() + digits.size() || n < 1) return std::nullopt;
  return n;
}

// The whole content of the ports file: nothing when it does not exist; a failure (not a
// regular file, too large, unreadable) in `failure`.
std::optional<std::string> readPortsFile(const std::string& path, std::string& failure) {
  // Non-blocking, so that a FIFO put in its place cannot hold the open up.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) {
    // Having no ports file is normal: `failure` stays empty and the caller has nothing to report.
    if (errno != ENOENT && errno != ENOTDIR) failure = path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::string content;
  struct stat st {};
  // Asks about the open descriptor, not the path, so what is checked is the very file that is
  // read.
  if (::fstat(fd.get(), &st) != 0) {
    failure = path + ": " + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    failure = path + ": not a regular file";
  } else if (st.st_size > kMaxFileSize) {
    failure = path + ": larger than " + std::to_string(kMaxFileSize) + " bytes";
  } else if (!readAll(fd.get(), content)) {
    failure = path + ": " + std::strerror(errno);
  } else if (content.size() > static_cast<std::size_t>(kMaxFileSize)) {
    // The file can grow after fstat(), so the limit is applied again to what was read.
    failure = path + ": larger than " + std::to_string(kMaxFileSize) + " bytes";
  }
  if (!failure.empty()) return std::nullopt;
  return content;
}

// What the ports file says: its entries, with the ignored lines said on standard error once
// for each content (every open reads the file; the same complaint at every open is noise).
std::map<int, PortTarget> fileEntries() {
  const std::optional<std::string> path = SerialPortNames::portsFilePath();
  if (!path) return {};
  std::string failure;
  const std::optional<std::string> content = readPortsFile(*path, failure);
  std::vector<std::string> ignored;
  std::map<int, PortTarget> entries;
  if (content) entries = SerialPortNames::parse(*content, *path, ignored);
  if (!failure.empty()) ignored.push_back(failure + "; no port is taken from it");

  static std::mutex lock;
  static std::string lastSaid;
  std::string said;
  for (const std::string& line : ignored) said += "varnik: " + line + "\n";
  std::lock_guard<std::mutex> guard(lock);
  // The complaints are compared, not the file content. A run without complaints stores an empty
  // text, so an old complaint that comes back later is printed again.
  if (said != lastSaid) {
    if (!said.empty()) std::fputs(said.c_str(), stderr);
    lastSaid = std::move(said);
  }
  return entries;
}

// The ports the environment names: VARNIK_COM<n> set and not empty.
std::map<int, PortTarget> variableEntries() {
  std::map<int, PortTarget> entries;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (entry.substr(0, kVariablePrefix.size()) != kVariablePrefix) continue;
    // For "VARNIK_COM3=/dev/ttyUSB0" the prefix takes 10 characters and eq is 11, which leaves "3"
    // as the digits. An empty value is skipped, in step with the test in resolve().
    const std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos || eq + 1 == entry.size()) continue;
    if (const auto n = portNumber(entry.substr(kVariablePrefix.size(), eq - kVariablePrefix.size())))
      entries[*n].path = std::string(entry.substr(eq + 1));
  }
  return entries;
}

}  // namespace

std::optional<std::string> SerialPortNames::portsFilePath() {
  const std::optional<std::u16string> config = Folders::configHome();
  if (!config) return std::nullopt;
  // Relies on the configuration folder ending in a slash, as none is put in between.
  return toUtf8(*config) + "varnik/ports.conf";
}

std::map<int, PortTarget> SerialPortNames::parse(std::string_view content, std::string_view where,
                                                 std::vector<std::string>& ignored) {
  std::map<int, PortTarget> entries;
  std::size_t number = 0;
  while (!content.empty()) {
    const std::size_t eol = content.find('\n');
    std::string_view raw = content.substr(0, eol);
    content.remove_prefix(eol == std::string_view::npos ? content.size() : eol + 1);
    // Blank and comment lines count too, so the number in a message matches the one an editor
    // shows.
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);  // a file written with CR LF
    const std::string_view line = trim(raw, Blanks::spacesAndLineEnds);
    if (line.empty() || line.front() == '#') continue;
    const std::string at = std::string(where) + ":" + std::to_string(number) + ": ";
    const std::size_t eq = line.find('=');
    const std::string_view key = trim(line.substr(0, eq), Blanks::spacesAndLineEnds);
    const std::optional<int> port = key.substr(0, 3) == "COM" ? portNumber(key.substr(3)) : std::nullopt;
    // Without "=" the key is the whole line, so a bare "COM3" does give a port number; the test of
    // eq is what refuses it.
    if (eq == std::string_view::npos || !port) {
      ignored.push_back(at + "not a line COM<n>=<device path> with n from 1 to 2147483647; ignored");
      continue;
    }
    // The first line wins even when its device was refused: a correct later line does not replace
    // it.
    if (entries.count(*port) != 0) {
      ignored.push_back(at + "COM" + std::to_string(*port) + " is named on an earlier line; ignored");
      continue;
    }
    const std::string_view value = trim(line.substr(eq + 1), Blanks::spacesAndLineEnds);
    // The entry is made before the value is checked, so a bad device leaves an entry with an empty
    // path. resolve() finds that entry and does not go on to /dev/ttyS.
    PortTarget& target = entries[*port];
    if (holdsControlCharacter(value)) {
      target.problem = at + "the device of COM" + std::to_string(*port) + " holds a control character";
    } else if (value.empty() || value.front() != '/') {
      target.problem =
          at + "the device of COM" + std::to_string(*port) + " is not an absolute path: \"" + std::string(value) + "\"";
    } else {
      target.path = std::string(value);
      continue;
    }
    ignored.push_back(target.problem + "; the port opens no device");
  }
  return entries;
}

std::map<int, PortTarget> SerialPortNames::mapped() {
  std::map<int, PortTarget> entries = fileEntries();
  // Replaces the whole entry, so a variable also clears a problem that the file left for the port.
  for (auto& [port, target] : variableEntries()) entries[port] = std::move(target);
  return entries;
}

PortTarget SerialPortNames::resolve(int portNumber) {
  if (portNumber < 1) return {};
  const std::string variable = std::string(kVariablePrefix) + std::to_string(portNumber);
  // A variable decides without the ports file being read, so no complaint about the file is
  // printed on this way.
  if (const char* named = std::getenv(variable.c_str()); named != nullptr && *named != '\0') return {named, {}};
  std::map<int, PortTarget> entries = fileEntries();
  if (auto it = entries.find(portNumber); it != entries.end()) return std::move(it->second);
  return {"/dev/ttyS" + std::to_string(portNumber - 1), {}};
}

// Each line of the text starts with "#", so a freshly written example maps no port.
const char* SerialPortNames::exampleText() {
  return "# The serial ports of varnik-server: the device that each port number opens.\n"
         "#\n"
         "# One line for each port: COM<number>=<device path>. A USB serial adapter is best named\n"
         "# by its name under /dev/serial/by-id/, which stays the same when it is plugged into\n"
         "# another socket (\"ls -l /dev/serial/by-id/\" shows the names). A port without a line\n"
         "# opens /dev/ttyS<number - 1>; the variable VARNIK_COM<number> in the server's\n"
         "# environment wins over a line here. The file is read each time a port is opened or\n"
         "# the ports are listed, so a change counts without a restart. Lines starting with #\n"
         "# are comments. For example:\n"
         "#\n"
         "# COM1=/dev/serial/by-id/usb-Adapter_Name_Serial_Number-if00-port0\n"
         "# COM2=/dev/ttyUSB0\n"
         "# COM3=/dev/ttyACM0\n";
}

bool SerialPortNames::writeExample(std::string& error) {
  const std::optional<std::string> path = portsFilePath();
  if (!path) {
    error = "no configuration folder for the ports file (HOME is not set)";
    return false;
  }
  const std::string folder = path->substr(0, path->rfind('/') + 1);
  if (!Folders::forceDirectories(fromUtf8(folder))) {
    error = folder + ": " + std::strerror(errno);
    return false;
  }
  // Written in full under a temporary name and then linked to its name: a link never
  // replaces an existing file, and no half-written file is ever seen under the name.
  std::string temporary = *path + ".tmpXXXXXX";
  // mkstemp() puts the real name into `temporary`, which the link, the unlink and the message then
  // use. The name lies in the target's folder because a hard link cannot cross file systems.
  UniqueFd fd(::mkstemp(temporary.data()));
  if (!fd) {
    error = temporary + ": " + std::strerror(errno);
    return false;
  }
  // mkstemp() creates the file readable by its owner only; the mode is widened before the file
  // gets its final name.
  const bool written = ::fchmod(fd.get(), 0644) == 0 && writeAll(fd.get(), exampleText());
  int failure = written ? 0 : (errno != 0 ? errno : EIO);
  // A close can still report a failed write, so it comes before the link; an earlier error is
  // kept.
  if (!fd.close() && failure == 0) failure = errno;
  // EEXIST counts as success: the file already there stays as it is.
  if (failure == 0 && ::link(temporary.c_str(), path->c_str()) != 0 && errno != EEXIST) failure = errno;
  ::unlink(temporary.c_str());
  if (failure != 0) {
    error = *path + ": " + std::strerror(failure);
    return false;
  }
  return true;
}

}  // namespace varnik::platform
