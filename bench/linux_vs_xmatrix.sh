#!/usr/bin/env bash
# Measures the native glyphrain against XScreenSaver's xmatrix hack (run as a black box) in a
# private virtual display: CPU of the hack and of the X server as a share of one core, at the
# same measured frame rate, at 1920 x 1080 (with and without a message) and at 3840 x 2160 on a
# desktop at scale 2 (Xft.dpi 192: glyphrain's automatic size doubles its cells, xmatrix doubles
# its glyphs from 2560 pixels wide), so the cell counts match. Every figure is taken at steady
# state: after the rain has filled the screen. The runs take turns (round-robin), each on a fresh
# server, and the figures are medians of the rounds. Then the time from exec to the first glyph
# on the screen, side by side, the X requests per frame, where the time goes (perf) and whether
# a frame allocates. Not a test: it prints numbers.
#
#   bench/linux_vs_xmatrix.sh [ROUNDS] [SECONDS]
set -eu
cd "$(dirname "$0")/.."
root=$PWD
. bench/bench_common.sh
rounds=${1:-5}
seconds=${2:-8}
xmatrix=/usr/libexec/xscreensaver/xmatrix
# Steady state: a column waits up to its column count in frames before it starts (137 columns,
# about 7 s at 20 frames a second), then its rain takes a few seconds to reach the bottom.
settle_1080=10
settle_4k=15

bash scripts/deps.sh xscreensaver-data-extra linux-perf strace libxdamage-dev
cmake --preset linux >/dev/null
cmake --build --preset linux -j 4 --target glyphrain linux_frame_bench >/dev/null

work=$(mktemp -d /tmp/glyphrain-bench-XXXXXX)
cc -O2 -o "$work/frame_counter" bench/frame_counter.c -lX11 -lXdamage -lXfixes
cc -O2 -o "$work/first_glyph" bench/first_glyph.c -lX11 -lXdamage -lXfixes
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

# A subject is WHO@SIZE: glyphrain-plain, glyphrain-message or xmatrix-DELAY, at 1080 or 4k.
size_of() { case "${1#*@}" in 4k) echo 3840x2160 ;; *) echo 1920x1080 ;; esac; }
dpi_of() { case "${1#*@}" in 4k) echo 192 ;; *) echo 96 ;; esac; }
settle_of() { case "${1#*@}" in 4k) echo "$settle_4k" ;; *) echo "$settle_1080" ;; esac; }

# Starts one subject on the root window of a fresh server of its size.
start_subject() {
  start_server "$(size_of "$1")" "$(dpi_of "$1")"
  local who=${1%@*}
  case "$who" in
    glyphrain-*) XDG_CONFIG_HOME="$work/${who#glyphrain-}" "$root/build/linux/glyphrain" -root & ;;
    # The rain alone, as glyphrain shows it: no phone trace, no knock-knock texts.
    xmatrix-*) "$xmatrix" -root -no-trace -no-knock-knock -delay "${who#xmatrix-}" & ;;
  esac
  client=$!
}

# CPU time of a process in nanoseconds, all its threads: the scheduler's own account, far finer
# than the 10 ms clock ticks of /proc/PID/stat, which at these loads (under 1 % of a core for
# the process) are a handful per run.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{t += $1} END {printf "%d\n", t}'; }
now_ns() { date +%s%N; }

# Screen updates per second at steady state, the same black-box measure for both: DAMAGE's
# reports of the root window changing, a quiet gap apart.
measure_rate() {
  start_subject "$1"
  sleep "$(settle_of "$1")"
  "$work/frame_counter" 4
  stop_all
}

# CPU share of one core of the subject and of the server over $seconds at steady state (in
# hundredths of a percent), and the subject's peak resident memory in KiB. No DAMAGE listener
# runs here: the frame counter is used only to tune the rates.
measure_cost() {
  start_subject "$1"
  sleep "$(settle_of "$1")"
  local t0 c0 s0 t1 c1 s1
  t0=$(now_ns); c0=$(cpu_ns "$client"); s0=$(cpu_ns "$server")
  sleep "$seconds"
  t1=$(now_ns); c1=$(cpu_ns "$client"); s1=$(cpu_ns "$server")
  local peak
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$client/status")
  echo "$(( (c1 - c0) * 10000 / (t1 - t0) )) $(( (s1 - s0) * 10000 / (t1 - t0) )) $peak"
  stop_all
}

percent() { awk -v v="$1" 'BEGIN {printf "%.2f", v / 100}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }

echo "Load before the runs: $(uptime)"
target=$(measure_rate glyphrain-plain@1080)
echo "glyphrain frame rate at steady state: $target per second"

# xmatrix paces itself (its delay, less its drawing, in sleeps of at most 1/30 s): the delay whose
# measured rate comes nearest.
best=
for candidate in 35000 40000 45000 50000 55000 60000 70000; do
  rate=$(measure_rate "xmatrix-$candidate@1080")
  miss=$(awk -v r="$rate" -v t="$target" 'BEGIN {d = r - t; print (d < 0 ? -d : d)}')
  if [ -z "$best" ] || awk -v m="$miss" -v b="$best_miss" 'BEGIN {exit !(m < b)}'; then
    best=$candidate
    best_miss=$miss
    best_rate=$rate
  fi
done
delay=$best
echo "xmatrix frame rate at steady state: $best_rate per second with -delay $delay"
rate_4k=$(measure_rate glyphrain-plain@4k)
xrate_4k=$(measure_rate "xmatrix-$delay@4k")
echo "at 3840 x 2160, scale 2: glyphrain $rate_4k, xmatrix $xrate_4k frames per second"

declare -A client_all server_all total_all peak_max
subjects=(glyphrain-plain@1080 glyphrain-message@1080 "xmatrix-$delay@1080" glyphrain-plain@4k
          "xmatrix-$delay@4k")
for round in $(seq 1 "$rounds"); do
  for subject in "${subjects[@]}"; do
    read -r c s p < <(measure_cost "$subject")
    client_all[$subject]="${client_all[$subject]:-} $c"
    server_all[$subject]="${server_all[$subject]:-} $s"
    total_all[$subject]="${total_all[$subject]:-} $((c + s))"
    [ "$p" -gt "${peak_max[$subject]:-0}" ] && peak_max[$subject]=$p
    echo "round $round $subject: process $(percent "$c")%, X server $(percent "$s")%, peak $p KiB"
  done
done

echo
echo "Steady state, medians of $rounds rounds of $seconds s, share of one core:"
printf '%-24s %10s %10s %10s %12s\n' subject process "X server" total "peak KiB"
declare -A total
for subject in "${subjects[@]}"; do
  # shellcheck disable=SC2086 # the lists are words
  total[$subject]=$(median ${total_all[$subject]})
  # shellcheck disable=SC2086
  printf '%-24s %9.2f%% %9.2f%% %9.2f%% %12d\n' "$subject" \
    "$(percent "$(median ${client_all[$subject]})")" \
    "$(percent "$(median ${server_all[$subject]})")" \
    "$(percent "${total[$subject]}")" "${peak_max[$subject]}"
done
x=${total[xmatrix-$delay@1080]}
for subject in glyphrain-plain@1080 glyphrain-message@1080; do
  echo "$subject / xmatrix CPU: $(ratio "${total[$subject]}" "$x")"
  # The delays come in steps, so the rates match only nearly: the same ratio per frame drawn.
  echo "$subject / xmatrix CPU per frame: $(awk -v g="${total[$subject]}" -v x="$x" \
    -v t="$target" -v r="$best_rate" 'BEGIN{printf "%.3f", (g / t) / (x / r)}')"
done
echo "glyphrain-plain@4k / xmatrix@4k CPU: $(ratio "${total[glyphrain-plain@4k]}" \
  "${total[xmatrix-$delay@4k]}")"
echo "glyphrain 3840 x 2160 at scale 2 / 1920 x 1080 at scale 1: $(ratio \
  "${total[glyphrain-plain@4k]}" "${total[glyphrain-plain@1080]}")"
echo "xmatrix 3840 x 2160 / 1920 x 1080: $(ratio "${total[xmatrix-$delay@4k]}" "$x")"

# From exec to the first pixel that is not black, on one server, the subjects taking turns:
# glyphrain on the root window as xmatrix is, and glyphrain standalone (its own window).
echo
start_server
declare -A first_all
firsts=("xmatrix-$delay" glyphrain-root glyphrain-own)
for round in $(seq 1 $((rounds < 7 ? 7 : rounds))); do
  for subject in "${firsts[@]}"; do
    case "$subject" in
      xmatrix-*) set -- "$xmatrix" -root -no-trace -no-knock-knock -delay "$delay" ;;
      glyphrain-root) set -- "$root/build/linux/glyphrain" -root ;;
      glyphrain-own) set -- "$root/build/linux/glyphrain" ;;
    esac
    ms=$(XDG_CONFIG_HOME="$work/plain" "$work/first_glyph" 5 "$@" || echo 5000)
    first_all[$subject]="${first_all[$subject]:-} $ms"
  done
done
stop_all
echo "From exec to the first glyph at 1920 x 1080, medians of $((rounds < 7 ? 7 : rounds)) runs:"
declare -A first
for subject in "${firsts[@]}"; do
  # shellcheck disable=SC2086
  first[$subject]=$(median ${first_all[$subject]})
  echo "  $subject: ${first[$subject]} ms (runs:${first_all[$subject]})"
done
echo "glyphrain -root / xmatrix first glyph: $(ratio "${first[glyphrain-root]}" \
  "${first[xmatrix-$delay]}")"
echo "glyphrain standalone / xmatrix first glyph: $(ratio "${first[glyphrain-own]}" \
  "${first[xmatrix-$delay]}")"

echo
echo "Per frame, on the client (the real backend on a 1920 x 1080 root window):"
start_server
"$root/build/linux/linux_frame_bench" 500 | sed 's/^/  without a message: /'
"$root/build/linux/linux_frame_bench" 500 "WAKE UP" | sed 's/^/  with a message:    /'
stop_all

if command -v perf >/dev/null && perf record -q -o /dev/null -- true 2>/dev/null; then
  echo
  echo "Where the time goes (perf, glyphrain with a message and its X server, steady state):"
  start_subject glyphrain-message@1080
  sleep "$settle_1080"
  perf record -q -F 999 -g -o "$work/perf.data" -p "$client,$server" -- sleep 5 2>/dev/null
  perf report -q -i "$work/perf.data" --stdio --no-children --sort comm,dso,sym 2>/dev/null |
    grep -E '^ +[0-9]' | head -25
  stop_all
fi
echo "Load after the runs: $(uptime)"
