// The server's only user interface and its main thread: it fixes the process-wide formats,
// puts the tray icon with its menu ("About...", separator, "Exit") on the bus when it runs as
// a tray application (a server started for automation has neither icon nor menu), shows the about
// window when a display is there, and runs the main thread's loop (the toolkit's loop with a
// display, a plain message loop without) until "Exit", SIGTERM/SIGINT or the automation server
// ending on its own.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/automation/bus_server.hpp"
#include "platform/automation/tray_icon.hpp"
#include "platform/format_settings.hpp"
#include "platform/message_loop.hpp"

namespace varnik::server {

class AboutWindow;

// The fixed formats: "." decimal and date separator, ":" time separator, "dd.mm.yyyy",
// "hh:mm:ss".
platform::FormatSettings fixedFormats();
// Makes them the process defaults and the calling thread's formats.
void setFixedFormats();

inline constexpr const char* kApplicationTitle = "VARNIK Server";

class ServerWindow {
 public:
  // FormCreate: the fixed formats and, with `withTray`, the tray icon. `withDisplay` makes the
  // about window.
  ServerWindow(platform::automation::BusServer& server, bool withDisplay, bool withTray);
  ~ServerWindow();
  ServerWindow(const ServerWindow&) = delete;
  ServerWindow& operator=(const ServerWindow&) = delete;

  // Runs the main thread's loop until the process is to end; the orderly end has run when it
  // returns.
  void run();
  // Runs `task` on the main thread; safe from any thread.
  void post(std::function<void()> task);
  // "About...": shows the about window when there is a display.
  void open();
  // "Exit": the orderly end (every object closes its port and saves its settings).
  void exit();

  // Whether a display can be opened.
  static bool displayAvailable();

 private:
  void runTask(const std::function<void()>& task);

  platform::automation::BusServer& server_;
  bool withDisplay_;
  char16_t savedDecimalSeparator_;
  std::unique_ptr<platform::automation::TrayIcon> tray_;
  std::unique_ptr<AboutWindow> about_;
  platform::MessageLoop loop_;  // without a display
  std::atomic<bool> quit_{false};
  bool ended_ = false;
};

}  // namespace varnik::server
