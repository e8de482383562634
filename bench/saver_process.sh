#!/usr/bin/env bash
# Whole-process cost of saver mode: glyphrain.scr /s at 1920x1080 in a virtual display for a
# while at default settings, once without and once with a stored message. Prints the CPU used by
# the saver's process tree, by the wineserver and by the X server as a share of one core, and
# the saver tree's peak memory. A measurement, not a test: nothing here passes or fails.
#
#   bench/saver_process.sh [path/to/glyphrain.scr] [seconds]
#
# The saver is the 32-bit one by default; a 64-bit one (build/win64/glyphrain.scr) runs in a
# 64-bit prefix.
# Uses its own Wine prefix and display under build/bench-saver (stopped at the end).
set -eu
cd "$(dirname "$0")/.."
root=$PWD
scr=${1:-$root/build/win32/glyphrain.scr}
seconds=${2:-20}
size=1920x1080
home=$root/build/bench-saver
key='HKCU\Software\Brixo\Glyphrain Screen Saver'
[ -f "$scr" ] || { echo "no saver at $scr (build the win32 preset first)" >&2; exit 2; }

# The file's machine (the PE header's first field) picks the prefix: 0x8664 is x86_64.
pe=$(od -An -tu4 -j60 -N4 "$scr" | tr -d ' ')
case $(od -An -tx2 -j $((pe + 4)) -N2 "$scr" | tr -d ' ') in
  8664) arch=win64 ;;
  *) arch=win32 ;;
esac
run() { scripts/wine-run --home "$home" --size "$size" --arch "$arch" "$@"; }
eval "$(run --env)"
state=$home/$arch-$size
xvfb=$(cat "$state/xvfb.pid")
hz=$(getconf CLK_TCK)
trap 'scripts/wine-run --home "$home" --stop' EXIT

ticks() {  # utime + stime of one process, in clock ticks; 0 once it is gone
  awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0
}

tree() {  # the process and all its descendants
  local pid=$1 child
  echo "$pid"
  for child in $(ps -o pid= --ppid "$pid" 2>/dev/null); do
    tree "$child"
  done
}

tree_ticks() {
  local total=0 pid
  for pid in $(tree "$1"); do
    total=$((total + $(ticks "$pid")))
  done
  echo "$total"
}

tree_peak_kib() {
  local total=0 pid kib
  for pid in $(tree "$1"); do
    kib=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    total=$((total + ${kib:-0}))
  done
  echo "$total"
}

prefix_server() {  # the wineserver of this prefix (each prefix has its own)
  local pid
  for pid in $(pgrep wineserver); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
      echo "$pid"
      return
    fi
  done
}

share() {  # ticks over seconds as a percentage of one core
  awk -v t="$1" -v hz="$hz" -v s="$2" 'BEGIN {printf "%5.1f %%", 100 * t / hz / s}'
}

measure() {  # $1: label
  run "$scr" /s &
  local saver=$! i
  for i in $(seq 1 200); do
    xdotool search --name '^Glyphrain Viewer$' >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 1  # past the window's creation and first frames
  local server
  server=$(prefix_server)
  local s0 x0 w0 t0 s1 x1 w1 t1 peak
  s0=$(tree_ticks "$saver"); x0=$(ticks "$xvfb"); w0=$( [ -n "$server" ] && ticks "$server" || echo 0)
  t0=$(date +%s.%N)
  sleep "$seconds"
  s1=$(tree_ticks "$saver"); x1=$(ticks "$xvfb"); w1=$( [ -n "$server" ] && ticks "$server" || echo 0)
  t1=$(date +%s.%N)
  peak=$(tree_peak_kib "$saver")
  xdotool key Escape
  wait "$saver" || true
  local elapsed
  elapsed=$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')
  printf '%-16s saver tree %s   wineserver %s   X server %s   saver peak %6.1f MiB   (%.1f s)\n' \
    "$1" "$(share $((s1 - s0)) "$elapsed")" "$(share $((w1 - w0)) "$elapsed")" \
    "$(share $((x1 - x0)) "$elapsed")" "$(awk -v k="$peak" 'BEGIN {print k / 1024}')" "$elapsed"
}

echo "glyphrain.scr /s at $size, default settings, $seconds s each, share of one core"
run reg delete "$key" /f >/dev/null 2>&1 || true
measure "no message"
run reg add "$key" /v Messages /t REG_MULTI_SZ /d 'WAKE UP\0FOLLOW THE RAIN' /f >/dev/null
measure "two messages"
run reg delete "$key" /f >/dev/null 2>&1 || true
