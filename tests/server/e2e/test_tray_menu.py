"""The tray menu of a running varnik-server driven the way a desktop's tray host drives it:
through the desktop's own menu library (libdbusmenu-glib over GObject introspection), with a
stand-in org.kde.StatusNotifierWatcher on a private session bus and the server on the X
server the test runs under (xvfb-run). "About..." shows the about window, "Exit" ends the
process with 0. The library's session-bus connection lives as long as the process, so the
module keeps one bus and one server for all its steps."""
import os
import subprocess
import sys
import time
import unittest

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
import gi

gi.require_version("Dbusmenu", "0.4")
from gi.repository import Dbusmenu, GLib  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_varnik_server import SANITIZER_MARKS, SERVER, Environment  # noqa: E402

WATCHER = "org.kde.StatusNotifierWatcher"


class Watcher(dbus.service.Object):
    """Owns the watcher's name and records the items that register."""

    def __init__(self, bus):
        super().__init__(bus, "/StatusNotifierWatcher")
        bus.request_name(WATCHER)
        self.items = []

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        self.items.append((str(service), str(sender)))


def run_until(condition, seconds=10):
    """Runs the main loop (the watcher's and the menu library's calls) until condition holds."""
    context = GLib.MainContext.default()
    deadline = time.time() + seconds
    while not condition() and time.time() < deadline:
        context.iteration(False) or time.sleep(0.01)
    return condition()


def window_viewable(title):
    r = subprocess.run(["xwininfo", "-name", title], capture_output=True, text=True)
    return r.returncode == 0 and "Map State: IsViewable" in r.stdout


class TrayMenuThroughTheMenuLibrary(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.environ.get("DISPLAY"), "runs under xvfb-run")
        self.e = Environment()
        self.e.env["DISPLAY"] = os.environ["DISPLAY"]
        self.e.start_bus()
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.e.address  # the menu library's session bus
        self.bus = dbus.bus.BusConnection(self.e.address, mainloop=DBusGMainLoop())
        self.watcher = Watcher(self.bus)
        self.server = subprocess.Popen([SERVER], env=self.e.env, stderr=self.e.stderr)

    def tearDown(self):
        if self.server.poll() is None:
            self.server.kill()
            self.server.wait(10)
        ended, text = self.e.close()
        for mark in SANITIZER_MARKS:
            self.assertNotIn(mark, text)

    def test_about_shows_the_window_and_exit_ends_the_process(self):
        self.assertTrue(run_until(lambda: self.watcher.items), "the tray icon registered")
        service, sender = self.watcher.items[0]
        self.assertEqual(service, sender)
        menu = Dbusmenu.Client.new(service, "/MenuBar")
        labels = lambda: [c.property_get("label") or c.property_get("type")
                          for c in (menu.get_root().get_children() if menu.get_root() else [])]
        self.assertTrue(run_until(lambda: labels() == ["About...", "separator", "Exit"]), labels())
        about, _, exit_item = menu.get_root().get_children()

        self.assertFalse(window_viewable("VARNIK"))
        about.handle_event("clicked", GLib.Variant("i", 0), 0)
        self.assertTrue(run_until(lambda: window_viewable("VARNIK")), "the about window is shown")
        self.assertIsNone(self.server.poll())

        exit_item.handle_event("clicked", GLib.Variant("i", 0), 0)
        self.assertTrue(run_until(lambda: self.server.poll() is not None), "the server ended")
        self.assertEqual(self.server.returncode, 0)


if __name__ == "__main__":
    unittest.main()
