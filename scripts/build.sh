#!/usr/bin/env bash
# Configures and builds one preset: scripts/build.sh [default|sanitize|tsan] [cmake options...]
# Further arguments go to the configure step (scripts/test.sh passes warnings as errors).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
shift || true
cmake --preset "$preset" "$@" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
