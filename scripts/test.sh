#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: once in the normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, and once under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
for preset in default sanitize tsan; do
  echo "== build and test: $preset"
  scripts/build.sh "$preset"
  ctest --preset "$preset" -j "$(nproc)" </dev/null
done
