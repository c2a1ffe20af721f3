// The about window on a real X server (the test runs under xvfb-run): made hidden, shown with
// "Version: " and the program's version, hidden again by OK and by the close box; and the
// running server showing it when its tray menu's "About..." is chosen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <vector>

#include "support/bus_rig.hpp"
#include "support/status_notifier_watcher.hpp"
#include "server/about_window.hpp"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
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
  EXPECT_GE(about.window().w(), 327);  // wider when the texts need it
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

// What the window shows, read back from the X server, one pixel a colour.
std::vector<unsigned> shownPixels(Fl_Window& w) {
  settle();
  w.make_current();
  uchar* rgb = fl_read_image(nullptr, 0, 0, w.w(), w.h());
  std::vector<unsigned> pixels(static_cast<std::size_t>(w.w() * w.h()));
  for (std::size_t i = 0; i < pixels.size() && rgb != nullptr; ++i)
    pixels[i] = (unsigned{rgb[3 * i]} << 16) | (unsigned{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  delete[] rgb;
  return pixels;
}

struct Box {
  int left, top, right, bottom;  // right and bottom exclusive; empty when left >= right
  bool overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
  bool inside(const Box& o) const { return left >= o.left && top >= o.top && right <= o.right && bottom <= o.bottom; }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

// Under Xvfb with the fonts the machine has: each widget with a label drawn alone, the
// pixels it changes form its drawn box. The text of every label lies inside the widget's
// own box, every widget inside the window, and no two drawn boxes meet, so no text runs
// into another or is cut off.
TEST(AboutWindow, EveryLabelFitsItsBoxAndNoneRunsIntoAnother) {
  AboutWindow about;
  about.show();
  Fl_Window& w = about.window();
  EXPECT_GE(w.w(), 327);
  EXPECT_GE(w.h(), 180);
  const Box window{0, 0, w.w(), w.h()};
  for (int i = 0; i < w.children(); ++i) w.child(i)->hide();
  w.redraw();
  const std::vector<unsigned> empty = shownPixels(w);
  struct Drawn {
    std::string label;
    Box widget, ink;
  };
  std::vector<Drawn> drawn;
  for (int i = 0; i < w.children(); ++i) {
    Fl_Widget* c = w.child(i);
    if (c->label() == nullptr || *c->label() == '\0') continue;
    c->show();
    w.redraw();
    const std::vector<unsigned> shown = shownPixels(w);
    c->hide();
    Box ink{w.w(), w.h(), 0, 0};
    for (int y = 0; y < w.h(); ++y)
      for (int x = 0; x < w.w(); ++x) {
        const std::size_t at = static_cast<std::size_t>(y * w.w() + x);
        if (shown[at] == empty[at]) continue;
        ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
      }
    drawn.push_back({c->label(), {c->x(), c->y(), c->x() + c->w(), c->y() + c->h()}, ink});
  }
  ASSERT_EQ(drawn.size(), 6u);  // product name, version, build, questions, bottom line, OK
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const Drawn& a = drawn[i];
    SCOPED_TRACE(a.label);
    EXPECT_LT(a.ink.left, a.ink.right) << "drawn";
    EXPECT_TRUE(a.widget.inside(window)) << a.widget;
    EXPECT_TRUE(a.ink.inside(a.widget)) << "text " << a.ink << " in its box " << a.widget;
    for (std::size_t j = i + 1; j < drawn.size(); ++j)
      EXPECT_FALSE(a.ink.overlaps(drawn[j].ink)) << a.ink << " meets \"" << drawn[j].label << "\" " << drawn[j].ink;
  }
  for (int i = 0; i < w.children(); ++i) w.child(i)->show();
}

TEST(AboutWindow, WithoutVersionInformationTheTextIsEmpty) { EXPECT_EQ(versionCaption(std::nullopt), "Version: "); }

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
  testing::StatusNotifierWatcher watcher(bus.address());  // the menu is there only with a tray
  testing::ServerProcess server({VARNIK_SERVER_PATH});
  ASSERT_TRUE(watcher.client.processUntil([&] { return !watcher.registered.empty(); }, 10s));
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
