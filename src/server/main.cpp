// varnik-server: the automation server. Started by the bus for a client (/Automation), it
// serves until its last object is released, or for 30 s when it makes none; started without
// a switch, it runs as a tray application until "Exit" (or SIGTERM/SIGINT). The registration
// switches write or remove the activation and interface files and end; --help and --version
// print the usage or the version.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/automation/bus_server.hpp"
#include "platform/automation/registration.hpp"
#include "platform/folders.hpp"
#include "platform/serial_port_names.hpp"
#include "platform/text.hpp"
#include "server/class_factories.hpp"
#include "server/command_line.hpp"
#include "server/data_module.hpp"
#include "server/server_window.hpp"
#include "server/type_library.hpp"

namespace automation = varnik::platform::automation;
using varnik::platform::Folders;
using varnik::platform::toUtf8;
using namespace varnik::server;

namespace {

std::string machineDbusFolder() {
  const char* prefix = std::getenv("VARNIK_INSTALL_PREFIX");
  std::string p = prefix != nullptr && *prefix != '\0' ? prefix : VARNIK_INSTALL_PREFIX;
  if (p.empty() || p.back() != '/') p += '/';
  return p + "share/dbus-1/";
}

std::string userDbusFolder() { return toUtf8(Folders::withDelimiter(Folders::dataHome().value_or(u"./"))) + "dbus-1/"; }

automation::Registration registration(bool perUser) {
  automation::Registration r;
  r.dbusFolder = perUser ? userDbusFolder() : machineDbusFolder();
  r.busName = automation::kBusName;
  std::string exe = toUtf8(Folders::programPath());
  if (exe.find(' ') != std::string::npos) exe = "\"" + exe + "\"";
  r.exec = exe + " /Automation";
  std::string xml = "<node>\n" + automation::serverInterfacesXml();
  for (const automation::Interface* i : typeLibrary().interfaces) xml += automation::introspectInterface(*i);
  for (const automation::EventInterface* i : typeLibrary().eventInterfaces) xml += automation::introspectInterface(*i);
  r.introspection = xml + "</node>\n";
  r.typeLibrary = automation::typeLibraryXml(typeLibrary());
  return r;
}

int registerOrRemove(bool perUser, bool add) {
  std::string error;
  const automation::Registration r = registration(perUser);
  const bool ok = add ? automation::writeRegistration(r, error) : automation::removeRegistration(r, error);
  if (!ok) {
    std::fprintf(stderr, "varnik-server: %s\n", error.c_str());
    return 1;
  }
  // The user's server gets a commented ports file to name the printer's device in; one that
  // is there already is kept as it is. The registration stands without it.
  if (perUser && add && !varnik::platform::SerialPortNames::writeExample(error))
    std::fprintf(stderr, "varnik-server: the ports file was not written: %s\n", error.c_str());
  return 0;
}

// Hands the server's end (on the bus thread) to the window, once the window exists.
class StopRelay {
 public:
  void stopped() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    exitWindow();
  }
  void attach(ServerWindow* window) {
    std::lock_guard lock(mutex_);
    window_ = window;
    if (stopped_) exitWindow();
  }

 private:
  void exitWindow() {
    if (window_ != nullptr) window_->post([w = window_] { w->exit(); });
  }
  std::mutex mutex_;
  ServerWindow* window_ = nullptr;
  bool stopped_ = false;
};

int serve(bool forAutomation) {
  // SIGTERM and SIGINT reach only the thread that waits for them; a client gone mid-write
  // must not end the process, nor a file-size limit reached (the write then fails with EFBIG
  // and the member reports it).
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  Tdm::removeLeftoverTemporaryFiles();

  setFixedFormats();
  // The window is made once the server runs, but the server may stop on its own before that
  // (the bus lost): the end is handed to the window as soon as there is one.
  StopRelay relay;
  automation::BusServer::Options options{automation::kBusName, forAutomation, [&relay] { relay.stopped(); }};
  // For tests only: VARNIK_EXIT_WITHOUT_OBJECT_MS shortens the time after which a server
  // started by the bus that has made no object ends (30 s).
  if (const char* ms = std::getenv("VARNIK_EXIT_WITHOUT_OBJECT_MS"); ms != nullptr && *ms != '\0')
    options.exitWithoutObjectAfter = std::chrono::milliseconds(std::strtoul(ms, nullptr, 10));
  automation::BusServer server(typeLibrary(), classFactories(), std::move(options));
  try {
    server.start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "varnik-server: %s\n", e.what());
    return 1;
  }
  ServerWindow window(server, ServerWindow::displayAvailable(), !forAutomation);
  relay.attach(&window);

  std::atomic<bool> ended{false};
  std::thread signals([&window, &ended, stopSignals] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    if (!ended) window.post([&window] { window.exit(); });  // the headless "Exit"
  });
  window.run();
  relay.attach(nullptr);
  ended = true;
  pthread_kill(signals.native_handle(), SIGTERM);  // wakes the waiting thread, which sees the end
  signals.join();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine cl = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (cl.mode) {
    case StartMode::Bad:
      std::fprintf(stderr, "varnik-server: unknown argument \"%s\"\n%s", cl.bad.c_str(), usageText().c_str());
      return 2;
    case StartMode::Help:
      std::fputs(usageText().c_str(), stdout);
      return 0;
    case StartMode::Version:
      std::fputs(versionText().c_str(), stdout);
      return 0;
    case StartMode::RegServer:
      return registerOrRemove(false, true);
    case StartMode::UnregServer:
      return registerOrRemove(false, false);
    case StartMode::RegServerPerUser:
      return registerOrRemove(true, true);
    case StartMode::UnregServerPerUser:
      return registerOrRemove(true, false);
    case StartMode::Automation:
      return serve(true);
    case StartMode::Tray:
      break;
  }
  return serve(false);
}
