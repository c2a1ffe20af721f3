/*
 * Runs the server's main thread: other threads hand it tasks through post, and run executes them
 * one after another until exit. With a display the tasks travel through FLTK's awake queue,
 * without one through the plain message loop; both ways end in runTask, which keeps an exception
 * from leaving the loop. exit shuts the bus server down before it lets the loop end, so run
 * returns after the orderly end and not during it.
 */
#include "server/server_window.hpp"

#include <FL/Fl.H>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "server/about_window.hpp"

namespace varnik::server {

platform::FormatSettings fixedFormats() {
  platform::FormatSettings fs;
  fs.DecimalSeparator = u'.';
  fs.DateSeparator = u'.';
  fs.TimeSeparator = u':';
  fs.ShortDateFormat = u"dd.mm.yyyy";
  fs.LongTimeFormat = u"hh:mm:ss";
  return fs;
}

void setFixedFormats() { platform::setDefaultFormatSettings(fixedFormats()); }

namespace {

// Fl::awake carries a single pointer, so the window and its task travel together in one heap
// object, which the callback takes over and frees.
struct AwakeTask {
  ServerWindow* window;
  std::function<void()> task;
};

}  // namespace

bool ServerWindow::displayAvailable() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return false;
  // A set DISPLAY may still name a display that cannot be reached, so a connection is really
  // opened and closed again.
  Display* d = XOpenDisplay(name);
  if (d == nullptr) return false;
  XCloseDisplay(d);
  return true;
}

ServerWindow::ServerWindow(platform::automation::BusServer& server, bool withDisplay, bool withTray)
    : server_(server), withDisplay_(withDisplay) {
  savedDecimalSeparator_ = platform::defaultFormatSettings().DecimalSeparator;
  setFixedFormats();
  if (withDisplay_) {
    Fl::lock();  // makes Fl::awake hand tasks over from other threads
    about_ = std::make_unique<AboutWindow>();
  }
  if (!withTray) return;
  std::vector<platform::automation::TrayMenuItem> items{
      {"About...", false, [this] { post([this] { open(); }); }},
      {"", true, nullptr},
      {"Exit", false, [this] { post([this] { exit(); }); }},
  };
  tray_ = std::make_unique<platform::automation::TrayIcon>("varnik-server", kApplicationTitle, std::move(items));
  server_.postToBus([tray = tray_.get()](sd_bus* bus) { tray->install(bus); });
}

ServerWindow::~ServerWindow() { exit(); }

void ServerWindow::runTask(const std::function<void()>& task) {
  try {
    task();
  } catch (const std::exception& e) {
    // A failing task must not end the loop that serves every object, so it is swallowed,
    // but not silently: the journal keeps the line.
    std::fprintf(stderr, "varnik-server: unhandled exception: %s\n", e.what());
    // The task may have changed the process-wide formats before it threw.
    setFixedFormats();
  } catch (...) {
    std::fprintf(stderr, "varnik-server: unhandled exception\n");
    setFixedFormats();
  }
}

void ServerWindow::post(std::function<void()> task) {
  if (withDisplay_) {
    Fl::awake(
        [](void* data) {
          std::unique_ptr<AwakeTask> t(static_cast<AwakeTask*>(data));
          t->window->runTask(t->task);
        },
        new AwakeTask{this, std::move(task)});
  } else {
    loop_.post([this, task = std::move(task)] { runTask(task); });
  }
}

void ServerWindow::run() {
  if (withDisplay_) {
    while (!quit_.load()) Fl::wait(1.0);
  } else {
    loop_.run();
  }
}

void ServerWindow::open() {
  if (about_) about_->show();
}

void ServerWindow::exit() {
  // The destructor calls exit again after a normal "Exit"; the second call must not shut the
  // server down twice.
  if (ended_) return;
  ended_ = true;
  platform::FormatSettings fs = platform::defaultFormatSettings();
  fs.DecimalSeparator = savedDecimalSeparator_;
  platform::setDefaultFormatSettings(fs);
  if (tray_) {
    // Taken off the bus on the bus thread, before the server stops.
    server_.postToBus([tray = tray_.get()](sd_bus*) { tray->remove(); });
  }
  server_.shutdown();
  if (about_) about_->hide();
  // Each loop has its own end signal: quit_ for the display's loop, which looks at it at least
  // about once a second, and loop_.quit() for the plain one.
  quit_ = true;
  loop_.quit();
}

}  // namespace varnik::server
