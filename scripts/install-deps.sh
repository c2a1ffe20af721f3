#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing VARNIK need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
packages=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev zlib1g-dev libsystemd-dev libfltk1.3-dev
  dbus-daemon dbus-bin libglib2.0-bin python3 python3-dbus python3-gi gir1.2-dbusmenu-glib-0.4 xvfb xauth x11-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Installing ${missing[*]} needs root rights: run this as root." >&2
      exit 1
    fi
    SUDO=sudo
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
