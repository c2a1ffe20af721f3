#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: once in the normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, and once under ThreadSanitizer. Warnings are
# errors here, as in CI.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
for preset in default sanitize tsan; do
  echo "== build and test: $preset"
  scripts/build.sh "$preset" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
  ctest --preset "$preset" -j "$(nproc)" </dev/null
done
