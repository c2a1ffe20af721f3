#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole system once (tools/run_demo.sh): the
# device simulator, a session bus (a private one when none runs), the server started by the
# bus, and a short point-of-sale client that prints a receipt and shows its events.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default
exec tools/run_demo.sh build
