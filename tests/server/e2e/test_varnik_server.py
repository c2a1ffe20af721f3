"""End to end: varnik-server registered per user and started by a private dbus-daemon for real
clients written with python3-dbus: registration switches, activation, distinct objects in one
process, unknown classes, the end after the last release or a client's death, introspection
and the type information. The server's standard error (which it shares with the bus daemon
that started it) is kept in a file: a server still running at the end of a test is ended with
SIGTERM, and a sanitizer's report in that file fails the test."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import dbus

SERVER = os.environ["VARNIK_SERVER"]
BUS_NAME = "org.varnik.Server"
FACTORY = "/org/varnik/Server"
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer",
                   "UndefinedBehaviorSanitizer", "runtime error:")


class Environment:
    """A temporary home, data folder and private session bus reading its service folder."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="varnik-e2e-")
        self.env = dict(os.environ)
        self.env.update(HOME=self.root, XDG_DATA_HOME=os.path.join(self.root, "data"),
                        VARNIK_COMMON_APPDATA=os.path.join(self.root, "app"))
        self.env.pop("DISPLAY", None)
        self.daemon = None
        self.stderr_path = os.path.join(self.root, "stderr.txt")
        self.stderr = open(self.stderr_path, "w")

    def run_server(self, *args):
        r = subprocess.run([SERVER, *args], env=self.env, capture_output=True, text=True, timeout=30)
        self.stderr.write(r.stderr)
        self.stderr.flush()
        return r

    def start_bus(self):
        services = os.path.join(self.root, "data", "dbus-1", "services")
        config = os.path.join(self.root, "bus.conf")
        with open(config, "w") as f:
            f.write("<busconfig><type>session</type><listen>unix:dir=%s</listen><servicedir>%s</servicedir>"
                    "<policy context='default'><allow send_destination='*' eavesdrop='true'/>"
                    "<allow eavesdrop='true'/><allow own='*'/></policy></busconfig>" % (self.root, services))
        # The servers it starts write to its standard error.
        self.daemon = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"],
                                       env=self.env, stdout=subprocess.PIPE, stderr=self.stderr, text=True)
        self.address = self.daemon.stdout.readline().strip()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.address

    def connect(self):
        return dbus.bus.BusConnection(self.address)

    def stop_server(self):
        """Ends a server that still runs with SIGTERM and waits for it; False when it did not end."""
        bus = self.connect()
        try:
            pid = server_pid(bus)
        except dbus.DBusException:
            return True  # none runs
        finally:
            bus.close()
        os.kill(pid, signal.SIGTERM)
        return wait_gone(pid)

    def server_stderr(self):
        with open(self.stderr_path, errors="replace") as f:
            return f.read()

    def close(self):
        """Ends the server and the bus; what the server wrote to its standard error."""
        ended = True
        if self.daemon:
            ended = self.stop_server()
            self.daemon.terminate()
            self.daemon.wait(10)
            self.daemon.stdout.close()
        self.stderr.close()
        text = self.server_stderr()
        shutil.rmtree(self.root, ignore_errors=True)
        return ended, text


class ServerTest(unittest.TestCase):
    """A test with its environment; its end fails on a server that ignored SIGTERM or wrote a
    sanitizer's report."""

    def setUp(self):
        self.e = Environment()

    def tearDown(self):
        ended, text = self.e.close()
        self.assertTrue(ended, "the server did not end on SIGTERM")
        for mark in SANITIZER_MARKS:
            self.assertNotIn(mark, text)


def server_pid(bus):
    daemon = dbus.Interface(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"), "org.freedesktop.DBus")
    return int(daemon.GetConnectionUnixProcessID(BUS_NAME))


def wait_gone(pid, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        try:
            os.kill(pid, 0)
            with open("/proc/%d/stat" % pid) as f:
                if f.read().split()[2] == "Z":
                    return True
        except (ProcessLookupError, FileNotFoundError):
            return True
        time.sleep(0.05)
    return False


class Registration(ServerTest):
    def test_per_user_switches_in_any_case_and_a_bad_switch(self):
        dbus_dir = os.path.join(self.e.root, "data", "dbus-1")
        service = os.path.join(dbus_dir, "services", BUS_NAME + ".service")
        typelib = os.path.join(dbus_dir, "interfaces", BUS_NAME + ".TypeLibrary.xml")
        r = self.e.run_server("/RegServerPerUser")
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(service) as f:
            text = f.read()
        self.assertIn("Name=org.varnik.Server", text)
        self.assertIn("Exec=%s /Automation" % SERVER, text)
        with open(typelib) as f:
            xml = f.read()
        self.assertIn('uuid="{F3332331-B29C-4AD3-9C02-38E087B70E1B}" version="1.0"', xml)
        for guid in ("{AD104657-F86F-47D9-B876-9A2459EB303C}", "{A7223267-B5E5-432B-9DDA-03D9EBC82DCE}",
                     "{007D2C09-D67C-42AA-912F-5FAB44E5D195}", "{8E6672D3-C021-4E6F-B78F-8CB20B14E4D2}",
                     "{16FE286A-9F1D-4C35-879B-CE3509790897}", "{09AD3490-F3C8-4AD9-9536-91E58BFEAA42}"):
            self.assertIn(guid, xml)
        r = self.e.run_server("-unregserverperuser")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertFalse(os.path.exists(service))
        self.assertFalse(os.path.exists(typelib))
        self.assertEqual(self.e.run_server("/regSERVERperUSER").returncode, 0)
        self.assertTrue(os.path.exists(service))
        for bad in ("/RegServ", "register", "--regserver"):
            r = self.e.run_server(bad)
            self.assertNotEqual(r.returncode, 0, bad)
            self.assertIn("usage: varnik-server", r.stderr)

    def test_help_and_version_on_standard_output_and_an_unknown_argument_fails(self):
        for args in (["--help"], ["-h"], ["/Automation", "--help"]):
            r = self.e.run_server(*args)
            self.assertEqual((r.returncode, r.stderr), (0, ""), args)
            self.assertTrue(r.stdout.startswith("usage: varnik-server"), r.stdout)
            for switch in ("/RegServerPerUser", "/UnRegServerPerUser", "/RegServer", "/UnRegServer", "/Automation",
                           "(no switch)", "tray application", "--version"):
                self.assertIn(switch, r.stdout)
        r = self.e.run_server("--version")
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        self.assertRegex(r.stdout, r"^varnik-server \d+\.\d+\.\d+\.\d+\n$")
        for bad in (["--helpme"], ["-H"], ["--help", "--bogus"], ["--Version"]):
            r = self.e.run_server(*bad)
            self.assertEqual(r.returncode, 2, bad)
            self.assertEqual(r.stdout, "", bad)
            self.assertIn('unknown argument "%s"' % bad[-1], r.stderr)
            self.assertIn("usage: varnik-server", r.stderr)
        # Nothing was registered on the way.
        self.assertFalse(os.path.exists(os.path.join(self.e.root, "data", "dbus-1")))

    def test_machine_switches_write_under_the_prefix(self):
        self.e.env["VARNIK_INSTALL_PREFIX"] = os.path.join(self.e.root, "prefix")
        service = os.path.join(self.e.root, "prefix", "share", "dbus-1", "services", BUS_NAME + ".service")
        self.assertEqual(self.e.run_server("/regserver").returncode, 0)
        self.assertTrue(os.path.exists(service))
        self.assertEqual(self.e.run_server("-UnRegServer").returncode, 0)
        self.assertFalse(os.path.exists(service))


class Activation(ServerTest):
    def setUp(self):
        super().setUp()
        self.assertEqual(self.e.run_server("/RegServerPerUser").returncode, 0)
        self.e.start_bus()

    def factory(self, bus):
        return dbus.Interface(bus.get_object(BUS_NAME, FACTORY), "org.varnik.Server")

    def test_two_clients_get_two_objects_in_one_process_that_ends_after_both_release(self):
        a, b = self.e.connect(), self.e.connect()
        pa = self.factory(a).CreateInstance("VARNIK_FBH21")
        pid = server_pid(a)
        # What the server writes reaches the file the test reads.
        self.assertEqual(os.readlink("/proc/%d/fd/2" % pid), self.e.stderr_path)
        pb = self.factory(b).CreateInstance("{AD104657-F86F-47D9-B876-9A2459EB303C}")
        self.assertNotEqual(pa, pb)
        self.assertEqual(server_pid(b), pid)
        with self.assertRaises(dbus.DBusException) as unknown:
            self.factory(a).CreateInstance("NO_SUCH_CLASS")
        self.assertEqual(unknown.exception.get_dbus_name(), "org.varnik.Error.ClassNotRegistered")
        a.get_object(BUS_NAME, pa).Release(dbus_interface="org.varnik.Object")
        self.assertFalse(wait_gone(pid, 0.5))
        last = b.get_object(BUS_NAME, pb)
        self.assertEqual(last.set_TransportType(2, dbus_interface="org.varnik.IVARNIK_FBH21"), 0)
        last.Release(dbus_interface="org.varnik.Object")
        self.assertTrue(wait_gone(pid))
        # The settings were saved when the objects ended; the last writer wins.
        ini = os.path.join(self.e.root, "app", "ZER_UZE", "Settings", "settings.ini")
        with open(ini) as f:
            self.assertIn("TransportProtocol=2", f.read())
        # Started for automation, it has no tray icon and does not look for a watcher.
        self.assertNotIn("status notifier watcher", self.e.server_stderr())

    def test_a_killed_client_has_its_objects_released(self):
        child = subprocess.Popen([sys.executable, "-c",
                                  "import dbus,sys,time\n"
                                  "b=dbus.bus.BusConnection(sys.argv[1])\n"
                                  "f=dbus.Interface(b.get_object('org.varnik.Server','/org/varnik/Server'),"
                                  "'org.varnik.Server')\n"
                                  "d=dbus.Interface(b.get_object('org.freedesktop.DBus','/org/freedesktop/DBus'),"
                                  "'org.freedesktop.DBus')\n"
                                  "print(f.CreateInstance('VARNIK_FBH21'),"
                                  " d.GetConnectionUnixProcessID('org.varnik.Server'), flush=True)\n"
                                  "time.sleep(60)\n", self.e.address], stdout=subprocess.PIPE, text=True)
        line = child.stdout.readline().split()
        self.assertEqual(line[0], "/org/varnik/VARNIK_FBH21/1")
        pid = int(line[1])
        self.assertFalse(wait_gone(pid, 0.3))
        child.send_signal(signal.SIGKILL)
        child.wait()
        self.assertTrue(wait_gone(pid))

    def test_an_object_registered_as_active_is_found_by_its_class(self):
        settings = os.path.join(self.e.root, "app", "ZER_UZE", "Settings")
        os.makedirs(settings)
        with open(os.path.join(settings, "settings.ini"), "w") as f:
            f.write("[fbhZarn_COMServer]\nRegisterActiveObject_OnStart=1\n")
        bus = self.e.connect()
        with self.assertRaises(dbus.DBusException) as none:
            self.factory(bus).GetActiveObject("{AD104657-F86F-47D9-B876-9A2459EB303C}")
        self.assertEqual(none.exception.get_dbus_name(), "org.varnik.Error.Unavailable")
        path = self.factory(bus).CreateInstance("VARNIK_FBH21")
        self.assertEqual(self.factory(bus).GetActiveObject("{ad104657-f86f-47d9-b876-9a2459eb303c}"), path)
        # Registered objects admit several sinks.
        obj = bus.get_object(BUS_NAME, path)
        self.assertNotEqual(obj.Advise(dbus_interface="org.varnik.Object"),
                            obj.Advise(dbus_interface="org.varnik.Object"))

    def test_introspection_and_type_info_show_interfaces_dispatch_identifiers_and_guids(self):
        bus = self.e.connect()
        path = self.factory(bus).CreateInstance("VARNIK_FBH21")
        obj = bus.get_object(BUS_NAME, path)
        xml = obj.Introspect(dbus_interface="org.freedesktop.DBus.Introspectable")
        for part in ('<interface name="org.varnik.IVARNIK_FBH21">', "{A7223267-B5E5-432B-9DDA-03D9EBC82DCE}",
                     '<method name="set_TransportType">', 'value="0x122"', '<interface name="org.varnik.Object">',
                     '<interface name="org.varnik.IVARNIKFBH21_Events">', '<signal name="OnAfterChangeSettings">'):
            self.assertIn(part, xml)
        info = obj.GetTypeInfo(dbus_interface="org.varnik.Object")
        self.assertIn('<propget name="trackingMode" dispid="0xEC"', info)
        self.assertIn('<param name="Value" type="i" enum="TTransportProtocol" direction="in"/>', info)
        self.assertIn('<coclass name="VARNIK_FBH21" uuid="{AD104657-F86F-47D9-B876-9A2459EB303C}" '
                      'default="IVARNIK_FBH21" source="IVARNIKFBH21_Events"/>', info)
        self.assertEqual(info, self.factory(bus).GetTypeInfo())
        obj.Release(dbus_interface="org.varnik.Object")


if __name__ == "__main__":
    unittest.main(verbosity=2)
