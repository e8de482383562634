#!/usr/bin/env bash
# Runs the fuzz targets for long, each from its seeds and from what earlier runs found
# (build/native-asan/fuzz/<target>/), on several worker processes.
#
#   tests/fuzz/run.sh [-t SECONDS] [-j WORKERS] [TARGET...]     (600 s, 8 workers, every target)
#
# Each target's log goes to build/native-asan/fuzz/<target>.log, a crashing input beside it.
set -eu
cd "$(dirname "$0")/../.."

seconds=600
workers=8
while getopts t:j: opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    j) workers=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(sed -n 's/^ *glyphrain_fuzz_target(\([a-z0-9_]*\).*/\1/p' cmake/native.cmake)
fi

cmake --preset native-asan >/dev/null
cmake --build --preset native-asan --target "${targets[@]}"
status=0
for target in "${targets[@]}"; do
  out=build/native-asan/fuzz
  mkdir -p "$out/$target"
  echo "==== $target: ${seconds} s on $workers workers"
  if ! "build/native-asan/$target" -fork="$workers" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$out/" "$out/$target" "tests/fuzz/corpus/$target" \
      >"$out/$target.log" 2>&1; then
    echo "$target FAILED: see $out/$target.log"
    status=1
  fi
  grep -E '^#[0-9]+' "$out/$target.log" | tail -n 1
done
exit $status
