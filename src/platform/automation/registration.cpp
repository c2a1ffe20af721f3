/*
 * Writes and removes the three files that describe the server to D-Bus, each named after the bus
 * name under the dbus-1 folder. Writing and removing take their paths from the same functions, so
 * a removal finds what was written for the same folder and name.
 */
#include "platform/automation/registration.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/file_io.hpp"

namespace varnik::platform::automation {

namespace fs = std::filesystem;

// The folder must end in a slash, as the parts are simply joined: "/usr/share/dbus-1/" and
// "org.varnik.Server" give "/usr/share/dbus-1/services/org.varnik.Server.service".
std::string serviceFilePath(const Registration& r) { return r.dbusFolder + "services/" + r.busName + ".service"; }
std::string interfacesFilePath(const Registration& r) { return r.dbusFolder + "interfaces/" + r.busName + ".xml"; }
std::string typeLibraryFilePath(const Registration& r) {
  return r.dbusFolder + "interfaces/" + r.busName + ".TypeLibrary.xml";
}

namespace {

bool writeFile(const std::string& path, const std::string& text, std::string& error) {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (ec) {
    error = "cannot create " + fs::path(path).parent_path().string() + ": " + ec.message();
    return false;
  }
  if (!writeFileAtomically(path, text)) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool writeRegistration(const Registration& r, std::string& error) {
  const std::string service = "[D-BUS Service]\nName=" + r.busName + "\nExec=" + r.exec + "\n";
  // Stops at the first failure, whose text stays in `error`; files written before it remain.
  return writeFile(serviceFilePath(r), service, error) && writeFile(interfacesFilePath(r), r.introspection, error) &&
         writeFile(typeLibraryFilePath(r), r.typeLibrary, error);
}

bool removeRegistration(const Registration& r, std::string& error) {
  for (const std::string& path : {serviceFilePath(r), interfacesFilePath(r), typeLibraryFilePath(r)}) {
    std::error_code ec;
    // A missing file leaves `ec` clear, so a repeated removal succeeds.
    fs::remove(path, ec);
    if (ec) {
      error = "cannot remove " + path + ": " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace varnik::platform::automation
