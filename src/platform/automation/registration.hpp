// Registration of the server with D-Bus activation: the activation file, which starts the
// executable for a client, and the interface files (the introspection of every interface and
// the annotated type library), under a dbus-1 folder (the installation prefix's share/dbus-1
// for the machine, $XDG_DATA_HOME/dbus-1 for one user).
#pragma once

#include <string>

namespace varnik::platform::automation {

struct Registration {
  std::string dbusFolder;     // ".../dbus-1/" (UTF-8)
  std::string busName;        // "org.varnik.Server"
  std::string exec;           // the command line the bus runs
  std::string introspection;  // the <node> document of every interface
  std::string typeLibrary;    // the annotated type-library XML
};

// The activation file's path and the interface files' paths of a registration.
std::string serviceFilePath(const Registration& r);
std::string interfacesFilePath(const Registration& r);
std::string typeLibraryFilePath(const Registration& r);

// Writes the three files (folders made as needed); false with `error` set on a failure.
bool writeRegistration(const Registration& r, std::string& error);
// Removes them; files that are not there are no failure.
bool removeRegistration(const Registration& r, std::string& error);

}  // namespace varnik::platform::automation
