#include "server/command_line.hpp"

#include <strings.h>

namespace varnik::server {

namespace {

struct Switch {
  const char* name;
  StartMode mode;
};

constexpr Switch kSwitches[] = {
    {"AUTOMATION", StartMode::Automation},     {"EMBEDDING", StartMode::Automation},
    {"REGSERVER", StartMode::RegServer},       {"UNREGSERVER", StartMode::UnregServer},
    {"REGSERVERPERUSER", StartMode::RegServerPerUser}, {"UNREGSERVERPERUSER", StartMode::UnregServerPerUser},
};

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine result;
  for (const std::string& arg : args) {
    StartMode found = StartMode::Bad;
    if (arg.size() > 1 && (arg[0] == '/' || arg[0] == '-')) {
      for (const Switch& s : kSwitches)
        if (strcasecmp(arg.c_str() + 1, s.name) == 0) found = s.mode;
    }
    if (found == StartMode::Bad) return CommandLine{StartMode::Bad, arg};
    // A registration switch decides the run; of the others the first one holds.
    if (result.mode == StartMode::Tray || (found != StartMode::Automation && result.mode == StartMode::Automation))
      result.mode = found;
  }
  return result;
}

std::string usageText() {
  return "usage: varnik-server [/Automation | /Embedding | /RegServer | /UnRegServer | /RegServerPerUser |\n"
         "                     /UnRegServerPerUser]\n"
         "  (\"-\" in place of \"/\" and any letter case are accepted; without a switch the server runs\n"
         "   as a tray application until \"Exit\")\n";
}

}  // namespace varnik::server
