// The about window on a real X server (the test runs under xvfb-run): made hidden, shown with
// "Version: " and the program's version, hidden again by OK and by the close box; and the
// running server showing it when its tray menu's "About..." is chosen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>

#include "../server/bus_rig.hpp"
#include "server/about_window.hpp"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
// Last: Xlib's macros (None, Status, ...) would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace varnik::server {
namespace {

using namespace std::chrono_literals;

void settle() {
  for (int i = 0; i < 20; ++i) Fl::wait(0.01);
}

TEST(AboutWindow, ShowsTheVersionAndOkOrTheCloseBoxHideIt) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr);
  AboutWindow about;
  EXPECT_FALSE(about.visible());
  EXPECT_STREQ(about.window().label(), "VARNIK");
  EXPECT_EQ(about.window().w(), 327);
  EXPECT_EQ(about.window().h(), 180);
  about.show();
  settle();
  EXPECT_TRUE(about.visible());
  const std::string expected = "Version: " + std::to_string(VARNIK_VERSION_MAJOR) + "." +
                               std::to_string(VARNIK_VERSION_MINOR) + "." + std::to_string(VARNIK_VERSION_RELEASE);
  EXPECT_EQ(about.versionLabel(), expected);
  EXPECT_EQ(about.buildLabel(), "." + std::to_string(VARNIK_VERSION_BUILD));
  EXPECT_STREQ(about.okButton().label(), "OK");
  about.okButton().do_callback();
  settle();
  EXPECT_FALSE(about.visible());
  about.show();
  settle();
  about.window().do_callback();  // the close box
  settle();
  EXPECT_FALSE(about.visible());
}

TEST(AboutWindow, WithoutVersionInformationTheTextIsEmpty) {
  EXPECT_EQ(versionCaption(std::nullopt), "Version: ");
}

// Whether a mapped top-level window with this title is on the display.
bool windowShown(const char* title) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return false;
  bool found = false;
  Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(d, root, &root, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count && !found; ++i) {
      char* name = nullptr;
      XWindowAttributes attrs{};
      if (XFetchName(d, children[i], &name) != 0 && name != nullptr) {
        found = std::strcmp(name, title) == 0 && XGetWindowAttributes(d, children[i], &attrs) != 0 &&
                attrs.map_state == IsViewable;
        XFree(name);
      }
    }
    if (children != nullptr) XFree(children);
  }
  XCloseDisplay(d);
  return found;
}

TEST(AboutWindow, TheServersAboutMenuItemShowsIt) {
  testing::TempDir root;
  ::setenv("VARNIK_COMMON_APPDATA", (root.path / "app").c_str(), 1);
  testing::PrivateBus bus;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  testing::Child server({VARNIK_SERVER_PATH});
  testing::BusClient client(bus.address());
  auto about = [&](std::int32_t id) {
    return client.call("org.varnik.Server", "/MenuBar", "com.canonical.dbusmenu", "Event",
                       [&](sd_bus_message* m) { sd_bus_message_append(m, "isvu", id, "clicked", "s", "", 0u); });
  };
  testing::MessageHandle r;
  for (int i = 0; i < 100 && !r; ++i) {
    r = about(1);
    if (!r) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(r);
  bool shown = false;
  for (int i = 0; i < 100 && !shown; ++i) {
    shown = windowShown("VARNIK");
    if (!shown) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(shown);
  about(3);  // "Exit"
  EXPECT_EQ(server.waitFor(10s), 0);
}

}  // namespace
}  // namespace varnik::server
