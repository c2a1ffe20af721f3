#!/usr/bin/env bash
# The whole system once: the device simulator on a pseudo-terminal and a loopback TCP port, a
# session bus (a private one when none runs), the server registered for the bus and started
# by it when the client asks for an object, and the point-of-sale client tools/demo_client.py,
# which prints a receipt over the serial line and then over TCP, showing the events as they
# arrive.  tools/run_demo.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
server=$build/src/server/varnik-server
work=$(mktemp -d "${TMPDIR:-/tmp}/varnik-run-XXXXXX")
sim_pid=
bus_pid=
registered_on_user_bus=
# The standard error of the private bus, which the servers it starts share.
server_log=
cleanup() {
  if [ -n "$registered_on_user_bus" ]; then "$server" /UnRegServerPerUser >/dev/null || true; fi
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; fi
  if [ -n "$bus_pid" ]; then kill "$bus_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The device: a KT-810 X fiscal printer of the newer frame format.
"$build/tools/simulator/varnik_sim" --tcp 0 --pty --format type2 --device KT-810X --no-stdin >"$work/sim" &
sim_pid=$!
for _ in $(seq 50); do [ "$(wc -l <"$work/sim")" -ge 2 ] && break; sleep 0.1; done
tcp=$(sed -n 's/^tcp //p' "$work/sim")
pty=$(sed -n 's/^pty //p' "$work/sim")
echo "device simulator: serial line $pty (COM1), TCP $tcp"
# Serial port 1 of the server is the simulator's pseudo-terminal.
export VARNIK_COM1=$pty

if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] &&
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId >/dev/null 2>&1; then
  echo "session bus: the one running"
  "$server" /RegServerPerUser
  registered_on_user_bus=1
  # A bus that started before the service folder existed finds the file after a reload.
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.ReloadConfig \
    >/dev/null
  # A server started by this bus finds the serial port as well.
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.UpdateActivationEnvironment \
    "dict:string:string:VARNIK_COM1,$pty" >/dev/null
else
  # A private bus whose service folder is the registration's, with settings and logs kept
  # in this run's folder.
  export XDG_DATA_HOME=$work/data
  "$server" /RegServerPerUser
  cat >"$work/bus.conf" <<EOF
<busconfig><type>session</type><listen>unix:dir=$work</listen>
<servicedir>$XDG_DATA_HOME/dbus-1/services</servicedir>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
EOF
  server_log=$work/bus.log
  dbus-daemon --config-file="$work/bus.conf" --nofork --print-address=1 >"$work/bus" 2>"$server_log" &
  bus_pid=$!
  for _ in $(seq 50); do [ -s "$work/bus" ] && break; sleep 0.1; done
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS
  echo "session bus: a private one at $DBUS_SESSION_BUS_ADDRESS"
fi

echo
echo "== a receipt over the serial line"
/usr/bin/python3 tools/demo_client.py --com 1
echo
echo "== the same device over TCP"
/usr/bin/python3 tools/demo_client.py --tcp "$tcp"

# The processes that hold a file open, one "/proc/<pid>/fd/<n>" a line.
holders_of() { find /proc/[0-9]*/fd -maxdepth 1 -lname "$1" 2>/dev/null || true; }

# A server the private bus started ends (SIGTERM) with the bus, so that a sanitizer's
# report written at its exit is in the log too; any report in it fails the run.
if [ -n "$server_log" ]; then
  server_pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.varnik.Server 2>/dev/null | sed -n 's/^ *uint32 //p' || true)
  if [ -n "$server_pid" ]; then kill -TERM "$server_pid" 2>/dev/null || true; fi
  kill "$bus_pid" 2>/dev/null || true
  bus_pid=
  for _ in $(seq 100); do [ -z "$(holders_of "$server_log")" ] && break; sleep 0.1; done
  if [ -n "$(holders_of "$server_log")" ]; then
    echo "run_demo.sh: the server did not end on SIGTERM" >&2
    exit 1
  fi
  if grep -E "ERROR: (Address|Leak)Sanitizer|WARNING: ThreadSanitizer|UndefinedBehaviorSanitizer|runtime error:" \
    "$server_log" >&2; then
    echo "run_demo.sh: the server wrote a sanitizer's report (above)" >&2
    exit 1
  fi
fi
