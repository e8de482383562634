#!/usr/bin/env bash
# Whole-process cost of saver mode: glyphrain.scr /s at 1920x1080 in a virtual display at
# default settings, without and with stored messages, the 32-bit and the 64-bit saver side by
# side (each in a prefix of its own architecture), taking turns round by round. Every figure is
# taken at steady state, after the rain has filled the screen. Prints the CPU used by the saver's
# process tree, by its wineserver and by its X server as a share of one core, medians of the
# rounds, the saver tree's peak memory, and the 32-bit saver's cost over the 64-bit one's. A
# measurement, not a test: nothing here passes or fails.
#
#   bench/saver_process.sh [ROUNDS] [SECONDS] [32-bit .scr] [64-bit .scr]
#
# The savers are build/win32/glyphrain.scr and build/win64/glyphrain.scr unless named; one that
# is missing (or a machine that runs no 32-bit code) is left out. Uses its own Wine prefixes and
# displays under build/bench-saver (stopped at the end).
set -eu
cd "$(dirname "$0")/.."
root=$PWD
. bench/bench_common.sh
rounds=${1:-5}
seconds=${2:-10}
size=1920x1080
settle=10  # a column waits up to 137 frames before it starts; then it reaches the bottom
home=$root/build/bench-saver
key='HKCU\Software\Brixo\Glyphrain Screen Saver'
declare -A scr=([win32]=${3:-$root/build/win32/glyphrain.scr} [win64]=${4:-$root/build/win64/glyphrain.scr})
arches=()
for arch in win32 win64; do
  if [ ! -f "${scr[$arch]}" ]; then
    echo "no $arch saver at ${scr[$arch]}: left out" >&2
  elif [ "$arch" = win32 ] && ! scripts/runs-32-bit-code >/dev/null 2>&1; then
    echo "this machine runs no 32-bit code: the 32-bit saver is left out" >&2
  else
    arches+=("$arch")
  fi
done
[ ${#arches[@]} -gt 0 ] || { echo "no saver to measure (build the win32 and win64 presets)" >&2; exit 2; }

trap 'scripts/wine-run --home "$home" --stop' EXIT

# CPU time of one process in nanoseconds, all its threads (the scheduler's own account, finer
# than clock ticks); 0 once it is gone.
ticks() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{t += $1} END {printf "%d\n", t}'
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

share() {  # nanoseconds over seconds, in hundredths of a percent of one core
  awk -v t="$1" -v s="$2" 'BEGIN {printf "%d", t / s / 1e5}'
}
percent() { awk -v v="$1" 'BEGIN {printf "%5.2f %%", v / 100}'; }

# One run of one saver: "saver wineserver xserver peak-KiB" at steady state. $1 the
# architecture, $2 "plain" or "messages".
measure() {
  local arch=$1
  local run=(scripts/wine-run --home "$home" --size "$size" --arch "$arch")
  (
    eval "$("${run[@]}" --env)"
    xvfb=$(cat "$home/$arch-$size/xvfb.pid")
    if [ "$2" = messages ]; then
      "${run[@]}" reg add "$key" /v Messages /t REG_MULTI_SZ /d 'WAKE UP\0FOLLOW THE RAIN' /f >/dev/null
    else
      "${run[@]}" reg delete "$key" /f >/dev/null 2>&1 || true
    fi
    "${run[@]}" "${scr[$arch]}" /s &
    saver=$!
    for _ in $(seq 1 200); do
      xdotool search --name '^Glyphrain Viewer$' >/dev/null 2>&1 && break
      sleep 0.1
    done
    sleep "$settle"
    server=$(prefix_server)
    s0=$(tree_ticks "$saver"); x0=$(ticks "$xvfb"); w0=$( [ -n "$server" ] && ticks "$server" || echo 0)
    t0=$(date +%s.%N)
    sleep "$seconds"
    s1=$(tree_ticks "$saver"); x1=$(ticks "$xvfb"); w1=$( [ -n "$server" ] && ticks "$server" || echo 0)
    t1=$(date +%s.%N)
    peak=$(tree_peak_kib "$saver")
    xdotool key Escape
    wait "$saver" || true
    elapsed=$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')
    echo "$(share $((s1 - s0)) "$elapsed") $(share $((w1 - w0)) "$elapsed") $(share $((x1 - x0)) "$elapsed") $peak"
  )
}

echo "glyphrain.scr /s at $size, default settings, steady state ($settle s in), $seconds s each,"
echo "$rounds rounds, share of one core. Load before: $(uptime)"
declare -A saver_all wine_all x_all total_all peak_max
subjects=()
for arch in "${arches[@]}"; do
  subjects+=("$arch-plain" "$arch-messages")
done
for round in $(seq 1 "$rounds"); do
  for subject in "${subjects[@]}"; do
    read -r s w x p < <(measure "${subject%-*}" "${subject#*-}")
    saver_all[$subject]="${saver_all[$subject]:-} $s"
    wine_all[$subject]="${wine_all[$subject]:-} $w"
    x_all[$subject]="${x_all[$subject]:-} $x"
    total_all[$subject]="${total_all[$subject]:-} $((s + w + x))"
    [ "$p" -gt "${peak_max[$subject]:-0}" ] && peak_max[$subject]=$p
    echo "round $round $subject: saver tree $(percent "$s")  wineserver $(percent "$w")  X server $(percent "$x")"
  done
done

echo
echo "Medians of $rounds rounds:"
declare -A total
for subject in "${subjects[@]}"; do
  # shellcheck disable=SC2086 # the lists are words
  total[$subject]=$(median ${total_all[$subject]})
  # shellcheck disable=SC2086
  printf '%-16s saver tree %s   wineserver %s   X server %s   total %s   saver peak %6.1f MiB\n' \
    "$subject" "$(percent "$(median ${saver_all[$subject]})")" \
    "$(percent "$(median ${wine_all[$subject]})")" "$(percent "$(median ${x_all[$subject]})")" \
    "$(percent "${total[$subject]}")" "$(awk -v k="${peak_max[$subject]}" 'BEGIN {print k / 1024}')"
done
if [ ${#arches[@]} -eq 2 ]; then
  for kind in plain messages; do
    # shellcheck disable=SC2086
    echo "32-bit / 64-bit saver, $kind: saver tree $(awk -v a="$(median ${saver_all[win32-$kind]})" \
      -v b="$(median ${saver_all[win64-$kind]})" 'BEGIN {printf "%.2f", a / b}'), with its servers \
$(awk -v a="${total[win32-$kind]}" -v b="${total[win64-$kind]}" 'BEGIN {printf "%.2f", a / b}')"
  done
fi
echo "Load after: $(uptime)"
