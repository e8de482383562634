#!/usr/bin/env bash
# Measures the native glyphrain against XScreenSaver's xmatrix hack (run as a black box) at
# 1920 x 1080 in a private virtual display: CPU of the hack and of the X server as a share of one
# core, at the same measured frame rate, with and without a message, and peak memory. The runs
# take turns (round-robin), each on a fresh server. Then the X requests per frame, where the time
# goes (perf) and whether a frame allocates. Not a test: it prints numbers.
#
#   bench/linux_vs_xmatrix.sh [ROUNDS] [SECONDS]
set -eu
cd "$(dirname "$0")/.."
root=$PWD
. bench/bench_common.sh
rounds=${1:-3}
seconds=${2:-8}
xmatrix=/usr/libexec/xscreensaver/xmatrix

bash scripts/deps.sh xscreensaver-data-extra linux-perf strace libxdamage-dev
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target glyphrain linux_frame_bench >/dev/null

work=$(mktemp -d /tmp/glyphrain-bench-XXXXXX)
cc -O2 -o "$work/frame_counter" bench/frame_counter.c -lX11 -lXdamage -lXfixes
server=
client=
cleanup() {
  [ -n "$client" ] && kill "$client" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

mkdir -p "$work/plain/glyphrain"
write_message_settings "$work/message"

stop_all() {
  [ -n "$client" ] && kill "$client" 2>/dev/null && wait "$client" 2>/dev/null || true
  kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
  client=
  server=
}

# Starts one subject on the root window: glyphrain-plain, glyphrain-message or xmatrix-DELAY.
start_subject() {
  case "$1" in
    glyphrain-*) XDG_CONFIG_HOME="$work/${1#glyphrain-}" "$root/build/linux/glyphrain" -root & ;;
    # The rain alone, as glyphrain shows it: no phone trace, no knock-knock texts.
    xmatrix-*) "$xmatrix" -root -no-trace -no-knock-knock -delay "${1#xmatrix-}" & ;;
  esac
  client=$!
}

# CPU time of a process in nanoseconds, all its threads: the scheduler's own account, far finer
# than the 10 ms clock ticks of /proc/PID/stat, which at these loads (under 1 % of a core for
# the process) are a handful per run.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{t += $1} END {printf "%d\n", t}'; }
now_ns() { date +%s%N; }

# Screen updates per second, the same black-box measure for both: DAMAGE's reports of the root
# window changing, a quiet gap apart.
frame_rate() { "$work/frame_counter" 4; }

measure_rate() {
  start_server
  start_subject "$1"
  sleep 2
  frame_rate "$1"
  stop_all
}

# CPU share of one core of the subject and of the server over $seconds (in hundredths of a
# percent), and the subject's peak resident memory in KiB. No DAMAGE listener runs here: the
# frame counter is used only to tune the rates.
measure_cost() {
  start_server
  start_subject "$1"
  sleep 2
  local t0 c0 s0 t1 c1 s1
  t0=$(now_ns); c0=$(cpu_ns "$client"); s0=$(cpu_ns "$server")
  sleep "$seconds"
  t1=$(now_ns); c1=$(cpu_ns "$client"); s1=$(cpu_ns "$server")
  local peak
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$client/status")
  echo "$(( (c1 - c0) * 10000 / (t1 - t0) )) $(( (s1 - s0) * 10000 / (t1 - t0) )) $peak"
  stop_all
}

target=$(measure_rate glyphrain-plain)
echo "glyphrain frame rate: $target per second"

# xmatrix paces itself (its delay, less its drawing, in sleeps of at most 1/30 s): the delay whose
# measured rate comes nearest.
best=
for candidate in 35000 40000 45000 50000 55000 60000 70000; do
  rate=$(measure_rate "xmatrix-$candidate")
  miss=$(awk -v r="$rate" -v t="$target" 'BEGIN {d = r - t; print (d < 0 ? -d : d)}')
  if [ -z "$best" ] || awk -v m="$miss" -v b="$best_miss" 'BEGIN {exit !(m < b)}'; then
    best=$candidate
    best_miss=$miss
    best_rate=$rate
  fi
done
delay=$best
echo "xmatrix frame rate: $best_rate per second with -delay $delay"

declare -A client_sum server_sum peak_max
subjects=(glyphrain-plain glyphrain-message "xmatrix-$delay")
for round in $(seq 1 "$rounds"); do
  for subject in "${subjects[@]}"; do
    read -r c s p < <(measure_cost "$subject")
    client_sum[$subject]=$(( ${client_sum[$subject]:-0} + c ))
    server_sum[$subject]=$(( ${server_sum[$subject]:-0} + s ))
    [ "$p" -gt "${peak_max[$subject]:-0}" ] && peak_max[$subject]=$p
    echo "round $round $subject: process $(awk -v v=$c 'BEGIN{printf "%.2f", v/100}')%, X server $(awk -v v=$s 'BEGIN{printf "%.2f", v/100}')%, peak $p KiB"
  done
done

echo
printf '%-20s %10s %10s %10s %12s\n' subject process "X server" total "peak KiB"
for subject in "${subjects[@]}"; do
  c=${client_sum[$subject]}; s=${server_sum[$subject]}
  printf '%-20s %9.2f%% %9.2f%% %9.2f%% %12d\n' "$subject" \
    "$(awk -v v=$c -v n=$rounds 'BEGIN{print v/n/100}')" \
    "$(awk -v v=$s -v n=$rounds 'BEGIN{print v/n/100}')" \
    "$(awk -v v=$((c + s)) -v n=$rounds 'BEGIN{print v/n/100}')" "${peak_max[$subject]}"
done
x=$(( ${client_sum[xmatrix-$delay]} + ${server_sum[xmatrix-$delay]} ))
for subject in glyphrain-plain glyphrain-message; do
  g=$(( ${client_sum[$subject]} + ${server_sum[$subject]} ))
  echo "$subject / xmatrix CPU: $(awk -v g=$g -v x=$x 'BEGIN{printf "%.3f", g/x}')"
done
# The delays come in steps, so the rates match only nearly: the same ratio per frame drawn.
for subject in glyphrain-plain glyphrain-message; do
  g=$(( ${client_sum[$subject]} + ${server_sum[$subject]} ))
  echo "$subject / xmatrix CPU per frame: $(awk -v g=$g -v x=$x -v t="$target" -v r="$best_rate" 'BEGIN{printf "%.3f", (g/t)/(x/r)}')"
done

echo
echo "Per frame, on the client (the real backend on a 1920 x 1080 root window):"
start_server
"$root/build/linux/linux_frame_bench" 500 | sed 's/^/  without a message: /'
"$root/build/linux/linux_frame_bench" 500 "WAKE UP" | sed 's/^/  with a message:    /'
stop_all

if command -v perf >/dev/null && perf record -q -o /dev/null -- true 2>/dev/null; then
  echo
  echo "Where the time goes (perf, glyphrain with a message and its X server):"
  start_server
  start_subject glyphrain-message
  sleep 2
  perf record -q -F 999 -g -o "$work/perf.data" -p "$client,$server" -- sleep 5 2>/dev/null
  perf report -q -i "$work/perf.data" --stdio --no-children --sort comm,dso,sym 2>/dev/null |
    grep -E '^ +[0-9]' | head -25
  stop_all
fi
