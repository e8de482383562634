#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests natively and under the sanitizers
# (with short fuzz runs), the native Linux glyphrain with its tests on Xvfb, then the Windows
# tests and the end-to-end tests under Wine.
set -eu
cd "$(dirname "$0")/.."

bash scripts/deps.sh

jobs=$(nproc)
status=0
for preset in native native-asan linux win32; do
  echo "==== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
cleanup() { scripts/wine-run --home build/win32/wine --stop; }
trap cleanup EXIT
for preset in native native-asan linux win32; do
  echo "==== tests: $preset"
  ctest --preset "$preset" -j "$jobs" || status=1
done
exit $status
