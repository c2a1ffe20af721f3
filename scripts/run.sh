#!/usr/bin/env bash
# Installs what is needed, builds, and runs the main job: the device engine against the
# device simulator (once the engine's demonstration program is built).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default
if [ -x build/tools/demo/varnik_demo ]; then
  exec build/tools/demo/varnik_demo "$@"
fi
echo "VARNIK built in build/."
