#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests natively and under the sanitizers
# (with short fuzz runs, and once more in shuffled order), the native Linux glyphrain with its
# tests on Xvfb, then both Windows savers: the checks of the shipped files, and the Windows tests
# and the end-to-end tests under Wine for each architecture this machine can run (it is asked
# once: a kernel may run no 32-bit code). Ends with no process of its own left running.
set -eu
cd "$(dirname "$0")/.."

bash scripts/deps.sh

# Every process this run starts inherits the mark, so one that outlives the run can be found.
export GLYPHRAIN_TEST_RUN="$$-$(date +%s%N)"
presets=(native native-asan linux win64 win32)
jobs=$(nproc)
status=0
# Where the kernel runs no 32-bit code, the 32-bit saver and the installer (a 32-bit program)
# get their checks as files only: the builds register no test that would have to run them.
if not_run=$(scripts/runs-32-bit-code); then
  runs_32_bit=ON
else
  runs_32_bit=OFF
fi
for preset in "${presets[@]}"; do
  echo "==== $preset"
  options=()
  case $preset in win*) options=(-DGLYPHRAIN_RUNS_32_BIT=$runs_32_bit) ;; esac
  cmake --preset "$preset" "${options[@]}" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

# Processes other than this shell that carry the run's mark, one "pid: command" line each.
leftovers() {
  local dir entry command
  for dir in /proc/[0-9]*; do
    case ${dir#/proc/} in "$$" | "$BASHPID") continue ;; esac
    while IFS= read -r -d '' entry; do
      if [ "$entry" = "GLYPHRAIN_TEST_RUN=$GLYPHRAIN_TEST_RUN" ]; then
        command=$(tr '\0' ' ' <"$dir/cmdline" 2>/dev/null) || command=
        [ -n "$command" ] && echo "${dir#/proc/}: $command"
        break
      fi
    done 2>/dev/null <"$dir/environ" || true
  done
}

cleanup() {
  local left i
  scripts/wine-run --home "$PWD/build/win32/wine" --stop
  scripts/wine-run --home "$PWD/build/win64/wine" --stop
  # Wine's processes end shortly after their server; give them a moment.
  for i in $(seq 1 50); do
    left=$(leftovers)
    [ -z "$left" ] && return
    sleep 0.1
  done
  echo "test.sh: processes of this run still running:" >&2
  echo "$left" >&2
  exit 1
}
trap cleanup EXIT

for preset in "${presets[@]}"; do
  echo "==== tests: $preset"
  if [ "$preset" = win32 ] && [ "$runs_32_bit" = OFF ]; then
    echo "Not run: the 32-bit saver's Windows and end-to-end tests and the installer's tests" \
      "under Wine, because $not_run; their files are checked."
  fi
  ctest --preset "$preset" -j "$jobs" || status=1
  # A Linux suite that cannot run here (no root, no Debian archive) says why in one line.
  if [ "$preset" = linux ]; then
    sed -n "s/.*skipped '\(Not run: [^']*\)'.*/\1/p" build/linux/Testing/Temporary/LastTest.log |
      sort -u
  fi
done
# CTest gives each test a process of its own; one process running them all, in a new order
# each time, shows any test that depends on what another left behind.
seed=$((RANDOM % 99999 + 1))
echo "==== unit tests in one process, shuffled (seed $seed)"
build/native-asan/glyphrain_unit_tests --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 ||
  status=1
exit $status
