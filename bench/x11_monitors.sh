#!/usr/bin/env bash
# The standalone glyphrain on one 1920 x 1080 monitor against the same screen split into two
# monitors of 960 x 1080 (RandR monitors on one virtual screen), with and without a message:
# CPU of all its processes and of the X server as a share of one core, and the memory of each
# process: its peak resident size, and its private memory (what ending it would give back: what
# one more monitor costs, the shared libraries not counted again). The runs take turns
# (round-robin), each on a fresh server. Not a test: it prints numbers.
#
#   bench/x11_monitors.sh [ROUNDS] [SECONDS]
set -eu
cd "$(dirname "$0")/.."
root=$PWD
. bench/bench_common.sh
rounds=${1:-3}
seconds=${2:-8}

bash scripts/deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j 6 --target glyphrain >/dev/null

work=$(mktemp -d /tmp/glyphrain-monitors-XXXXXX)
server=
saver=
stop_all() {
  [ -n "$saver" ] && kill "$saver" 2>/dev/null && wait "$saver" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
  saver=
  server=
}
trap 'stop_all; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

mkdir -p "$work/plain/glyphrain"
write_message_settings "$work/message"

cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{t += $1} END {printf "%d\n", t}'; }
now_ns() { date +%s%N; }
runs_of() { ps -o pid= --ppid "$1" 2>/dev/null | tr -d ' '; }

# $1: one or two monitors; $2: plain or message. Prints the CPU of the saver's processes and of
# the server (hundredths of a percent of one core), the process count, then "peak private" in
# KiB for each process, the saver's own first.
measure() {
  start_server
  if [ "$1" = two ]; then
    xrandr --setmonitor LEFT 960/254x1080/286+0+0 screen >/dev/null
    xrandr --setmonitor RIGHT 960/254x1080/286+960+0 none >/dev/null
  fi
  XDG_CONFIG_HOME="$work/$2" "$root/build/linux/glyphrain" &
  saver=$!
  # Past the start: a column waits up to maxColumns frames before its first glyph, so a wider
  # grid fills later (137 frames, about 7 s, at 1920 pixels): measured before then, the narrower
  # monitors would draw more.
  sleep 10
  local pids t0 t1 c0=0 c1=0 s0 s1 pid
  pids="$saver $(runs_of "$saver")"
  t0=$(now_ns); s0=$(cpu_ns "$server")
  for pid in $pids; do c0=$((c0 + $(cpu_ns "$pid"))); done
  sleep "$seconds"
  t1=$(now_ns); s1=$(cpu_ns "$server")
  for pid in $pids; do c1=$((c1 + $(cpu_ns "$pid"))); done
  local memory=""
  for pid in $pids; do
    memory="$memory $(awk '/VmHWM/ {print $2}' "/proc/$pid/status")"
    memory="$memory $(awk '/^Private_(Clean|Dirty):/ {t += $2} END {print t}' \
      "/proc/$pid/smaps_rollup")"
  done
  echo "$(( (c1 - c0) * 10000 / (t1 - t0) )) $(( (s1 - s0) * 10000 / (t1 - t0) ))" \
    "$(echo $pids | wc -w)$memory"
  stop_all
}

pct() { awk -v v="$1" -v n="$2" 'BEGIN {printf "%.2f", v / n / 100}'; }

declare -A client_sum server_sum memory_of
subjects=(one-plain two-plain one-message two-message)
for round in $(seq 1 "$rounds"); do
  for subject in "${subjects[@]}"; do
    read -r c s n memory < <(measure "${subject%-*}" "${subject#*-}")
    client_sum[$subject]=$(( ${client_sum[$subject]:-0} + c ))
    server_sum[$subject]=$(( ${server_sum[$subject]:-0} + s ))
    memory_of[$subject]=$memory
    echo "round $round $subject: $n processes $(pct "$c" 1)%, X server $(pct "$s" 1)%," \
      "peak/private KiB per process: $memory"
  done
done

echo
echo "At 1920 x 1080, default settings, mean of $rounds rounds of $seconds s, share of one core:"
printf '%-14s %10s %10s %10s   %s\n' subject saver "X server" total \
  "peak KiB / private KiB per process"
for subject in "${subjects[@]}"; do
  c=${client_sum[$subject]}; s=${server_sum[$subject]}
  printf '%-14s %9s%% %9s%% %9s%%   %s\n' "$subject" "$(pct "$c" "$rounds")" \
    "$(pct "$s" "$rounds")" "$(pct $((c + s)) "$rounds")" "${memory_of[$subject]}"
done
for kind in plain message; do
  one=$(( ${client_sum[one-$kind]} + ${server_sum[one-$kind]} ))
  two=$(( ${client_sum[two-$kind]} + ${server_sum[two-$kind]} ))
  ratio=$(awk -v a=$two -v b=$one 'BEGIN {printf "%.2f", a / b}')
  echo "two monitors / one monitor, CPU, $kind: $ratio"
done
