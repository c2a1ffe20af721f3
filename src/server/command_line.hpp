// The switches of the server's command line: "/" or "-" and a name in any letter case.
#pragma once

#include <string>
#include <vector>

namespace varnik::server {

enum class StartMode {
  Tray,                // no switch: a tray application until "Exit"
  Automation,          // AUTOMATION or EMBEDDING: started by the bus for a client
  RegServer,           // the activation and interface files for the machine
  UnregServer,
  RegServerPerUser,    // the same for the current user
  UnregServerPerUser,
  Bad,                 // anything else
};

struct CommandLine {
  StartMode mode = StartMode::Tray;
  std::string bad;  // the argument that was not understood
};

CommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usageText();

}  // namespace varnik::server
