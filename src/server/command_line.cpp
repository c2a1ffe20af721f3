#include "server/command_line.hpp"

#include <strings.h>

namespace varnik::server {

namespace {

struct Switch {
  const char* name;
  StartMode mode;
};

constexpr Switch kSwitches[] = {
    {"AUTOMATION", StartMode::Automation},
    {"EMBEDDING", StartMode::Automation},
    {"REGSERVER", StartMode::RegServer},
    {"UNREGSERVER", StartMode::UnregServer},
    {"REGSERVERPERUSER", StartMode::RegServerPerUser},
    {"UNREGSERVERPERUSER", StartMode::UnregServerPerUser},
};

// Taken exactly as written, like any Linux program's.
constexpr Switch kInformationSwitches[] = {
    {"--help", StartMode::Help}, {"-h", StartMode::Help}, {"--version", StartMode::Version}};

StartMode switchOf(const std::string& arg) {
  for (const Switch& s : kInformationSwitches)
    if (arg == s.name) return s.mode;
  if (arg.size() > 1 && (arg[0] == '/' || arg[0] == '-')) {
    for (const Switch& s : kSwitches)
      if (strcasecmp(arg.c_str() + 1, s.name) == 0) return s.mode;
  }
  return StartMode::Bad;
}

bool informs(StartMode m) { return m == StartMode::Help || m == StartMode::Version; }

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine result;
  for (const std::string& arg : args) {
    const StartMode found = switchOf(arg);
    if (found == StartMode::Bad) return CommandLine{StartMode::Bad, arg};
    // Help or version, the first one asked for, comes before everything else; then a
    // registration switch decides the run; of the others the first one holds.
    if (informs(result.mode)) continue;
    if (informs(found) || result.mode == StartMode::Tray ||
        (found != StartMode::Automation && result.mode == StartMode::Automation))
      result.mode = found;
  }
  return result;
}

std::string usageText() {
  return "usage: varnik-server [/Automation | /RegServerPerUser | /UnRegServerPerUser | /RegServer | /UnRegServer]\n"
         "       varnik-server --help | -h | --version\n"
         "\n"
         "  (no switch)          run as a tray application until \"Exit\" is chosen in its tray menu\n"
         "  /Automation          serve the clients the session bus started it for; end when the last\n"
         "                       object is released, or 30 s after the start when none was made\n"
         "                       (/Embedding is the same)\n"
         "  /RegServerPerUser    write the activation and interface files for the current user's\n"
         "                       session bus, then end\n"
         "  /UnRegServerPerUser  remove the current user's activation and interface files, then end\n"
         "  /RegServer           write the activation and interface files for every user of the\n"
         "                       machine (below the installation prefix), then end\n"
         "  /UnRegServer         remove the machine's activation and interface files, then end\n"
         "  --help, -h           print this text and end\n"
         "  --version            print the version and end\n"
         "\n"
         "The switches may start with \"-\" in place of \"/\" and be written in any letter case.\n";
}

std::string versionText() {
  return "varnik-server " + std::to_string(VARNIK_VERSION_MAJOR) + "." + std::to_string(VARNIK_VERSION_MINOR) + "." +
         std::to_string(VARNIK_VERSION_RELEASE) + "." + std::to_string(VARNIK_VERSION_BUILD) + "\n";
}

}  // namespace varnik::server
