#!/usr/bin/env bash
# The soak of saver mode (bench/saver_soak.cpp): FRAMES frames (10^6 by default) at 1920 x 1080
# and at 7680 x 4320, in the plain build and under the address and undefined-behaviour
# sanitizers, all four at once. The sanitizer build is optimized (build/soak-asan): at -O0, as in
# the native-asan preset, whose build/native-asan/glyphrain_soak is the same program, the large
# size would take days. Each run's figures go to build/soak/<build>-<width>x<height>.log; the
# script fails when any run reports growth, an allocation in a frame or a sanitizer error.
#
#   bench/soak.sh [FRAMES]
set -eu
cd "$(dirname "$0")/.."
frames=${1:-1000000}

cmake --preset native >/dev/null
cmake --build --preset native --target glyphrain_soak
cmake -S . -B build/soak-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DGLYPHRAIN_SANITIZE=ON \
  -DGLYPHRAIN_BENCH=OFF >/dev/null
cmake --build build/soak-asan --target glyphrain_soak

mkdir -p build/soak
runs=()
for build in native soak-asan; do
  for size in "1920 1080" "7680 4320"; do
    log="build/soak/$build-${size/ /x}.log"
    # shellcheck disable=SC2086 # the size is two arguments
    "build/$build/glyphrain_soak" $size "$frames" >"$log" 2>&1 &
    runs+=("$!:$log")
  done
done
status=0
for run in "${runs[@]}"; do
  if ! wait "${run%%:*}"; then
    status=1
  fi
  echo "==== ${run#*:}"
  cat "${run#*:}"
done
[ $status -eq 0 ] || echo "SOAK FAILED"
exit $status
