// The switches of the server's command line: "/" or "-" and a name in any letter case; besides
// them "--help" (or "-h") and "--version", as any Linux program takes them.
#pragma once

#include <string>
#include <vector>

namespace varnik::server {

enum class StartMode {
  Tray,        // no switch: a tray application until "Exit"
  Automation,  // AUTOMATION or EMBEDDING: started by the bus for a client
  RegServer,   // the activation and interface files for the machine
  UnregServer,
  RegServerPerUser,  // the same for the current user
  UnregServerPerUser,
  Help,     // --help, -h: the usage on standard output
  Version,  // --version: the program's version on standard output
  Bad,      // anything else
};

struct CommandLine {
  StartMode mode = StartMode::Tray;
  std::string bad;  // the argument that was not understood
};

CommandLine parseCommandLine(const std::vector<std::string>& args);
// Every switch and what it does.
std::string usageText();
// "varnik-server " and major.minor.release.build.
std::string versionText();

}  // namespace varnik::server
