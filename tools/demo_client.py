#!/usr/bin/python3
"""A point-of-sale client of VARNIK, as short as one can be written with python3-dbus.

    demo_client.py --com N          the device on serial port N (VARNIK_COM<N> names it)
    demo_client.py --tcp HOST:PORT  the device on a TCP port

It creates a VARNIK_FBH21 object (the bus starts the server when it is not running), opens
the connection, prints a receipt with one script and shows every event as it arrives.
"""
import argparse
import sys

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

SERVER = "org.varnik.Server"
RECEIPT = "\n".join([
    "48,1\t0000\t1",              # open a fiscal receipt: operator 1, password, till 1
    "49,Bread\t1\t1.20\t1",       # sales: article, tax group, price, quantity
    "49,Milk 1 l\t1\t0.95\t2",
    "53,0\t3.10",                 # payment in cash
    "56",                         # close the receipt
])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--com", type=int)
    where.add_argument("--tcp")
    args = parser.parse_args()

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()

    factory = dbus.Interface(bus.get_object(SERVER, "/org/varnik/Server"), "org.varnik.Server")
    path = factory.CreateInstance("VARNIK_FBH21")
    remote = bus.get_object(SERVER, path)
    fbh21 = dbus.Interface(remote, "org.varnik.IVARNIK_FBH21")
    obj = dbus.Interface(remote, "org.varnik.Object")

    def event(*values, member=None):
        text = [str(v).replace("\t", "\\t") for v in values]
        if member in ("OnSendCommand", "OnReceiveAnswer"):
            # command, date and time, repeat, hex header, data and footer, the data as text
            text = ["command %s" % text[0], "frame %s%s%s" % tuple(text[3:6]), "data \"%s\"" % text[6]]
        print("    %-22s %s" % (member, "  ".join(text)))

    bus.add_signal_receiver(event, dbus_interface="org.varnik.IVARNIKFBH21_Events", path=path,
                            member_keyword="member")
    obj.Advise()

    def call(member, *values):
        """Calls a member and runs the loop until its reply, so its events show first."""
        outcome = {}

        def done(*reply):
            outcome["reply"] = reply
            loop.quit()

        def failed(error):
            outcome["error"] = error
            loop.quit()

        getattr(fbh21, member)(*values, reply_handler=done, error_handler=failed, timeout=120)
        loop.run()
        if "error" in outcome:
            raise outcome["error"]
        reply = outcome["reply"]
        return reply[0] if len(reply) == 1 else reply

    def check(what, result):
        print("%-16s %d  %s" % (what, result, call("lastError_Message")))
        if result != 0:
            sys.exit(1)

    if args.com is not None:
        check("set_RS232", call("set_RS232", args.com, 115200))
    else:
        host, port = args.tcp.rsplit(":", 1)
        check("set_TCPIP", call("set_TCPIP", host, dbus.UInt16(int(port))))
    check("open_Connection", call("open_Connection"))
    print("device           %s, serial number %s, firmware %s" % (
        call("device_Model_Name"), call("device_Number_Serial"), call("device_Firmware_Revision")))
    check("execute_Script", call("execute_Script", RECEIPT))
    result, answer = call("execute_Command_01", 74, "", "")
    check("status (74)", result)
    check("CLOSE_CONNECTION", call("CLOSE_CONNECTION"))
    obj.Release()


if __name__ == "__main__":
    main()
