#!/usr/bin/env bash
# Measures glyphrain -terminal against Debian's cmatrix (run as a black box) in a private,
# headless tmux at 80 x 24, 120 x 40 and 200 x 60 characters, at steady state: once the rain
# has filled the screen (every column started, its trails down to the last row). Per round and
# size, each subject in a fresh server, the subjects taking turns: CPU of the program and of the
# tmux server as a share of one core (their threads' run time), then, traced after the CPU,
# the frames and bytes written. A frame is what is drawn between two waits: a burst of writes,
# the next one at least 15 ms later (glyphrain writes a large frame in several calls, cmatrix
# every frame in many). Prints the medians of the rounds and glyphrain's share of cmatrix's
# cost. Then exec to the first drawn glyph, side by side, and whether a frame of glyphrain
# allocates. Not a test: it prints numbers.
#
#   bench/terminal_vs_cmatrix.sh [ROUNDS] [SECONDS] [CMATRIX_DELAY]
set -eu
cd "$(dirname "$0")/.."
root=$PWD
. bench/bench_common.sh
rounds=${1:-5}
seconds=${2:-10}
delay=${3:-4}
sizes=(80x24 120x40 200x60)

bash scripts/deps.sh cmatrix strace python3-pyte
cmake --preset linux >/dev/null
cmake --build --preset linux -j 4 --target glyphrain glyphrain-terminal >/dev/null

work=$(mktemp -d /tmp/glyphrain-tbench-XXXXXX)
socket=glyphrain-bench-$$
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
unset DISPLAY WAYLAND_DISPLAY TMUX COLORTERM
export LANG=C.UTF-8
mkdir -p "$work/plain"

command_of() {
  case "$1" in
    glyphrain) echo "XDG_CONFIG_HOME=$work/plain exec $root/build/linux/glyphrain -terminal" ;;
    # Its screen-saver mode, the nearest to what glyphrain is; the default look otherwise.
    cmatrix) echo "exec cmatrix -s -u $delay" ;;
  esac
}

# Run time of every thread of a process so far, in nanoseconds.
run_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { print n + 0 }'; }

# Runs one subject at COLUMNSxROWS; prints "program-ns server-ns traced-bytes traced-frames".
measure() {
  local columns=${2%x*} rows=${2#*x}
  rm -f "$work/trace"
  tmux -L "$socket" -f /dev/null new-session -d -x "$columns" -y "$rows" -s bench \
    "TERM=tmux-256color $(command_of "$1")"
  # Steady state: the start spreads over one frame per column (20 a second), then the trails
  # take a frame per row to reach the bottom.
  sleep $(((columns + rows) / 20 + 4))
  local pane server p0 s0 p1 s1 frames written
  pane=$(tmux -L "$socket" display -p -t bench '#{pane_pid}')
  server=$(tmux -L "$socket" display -p '#{pid}')
  p0=$(run_ns "$pane"); s0=$(run_ns "$server")
  sleep "$seconds"
  p1=$(run_ns "$pane"); s1=$(run_ns "$server")
  timeout 3 strace -qq -ttt -p "$pane" -e trace=write -e signal=none -o "$work/trace" \
    2>/dev/null || true
  # Writes less than 15 ms apart belong to one frame.
  read -r frames written < <(awk '/ write\(/ {
      if (last == 0 || $1 - last > 0.015) ++frames
      last = $1; bytes += $NF
    } END { print frames + 0, bytes + 0 }' "$work/trace")
  tmux -L "$socket" kill-server 2>/dev/null || true
  sleep 0.3
  echo "$((p1 - p0)) $((s1 - s0)) $written $frames"
}

subjects=(glyphrain cmatrix)
declare -A results
for round in $(seq 1 "$rounds"); do
  for size in "${sizes[@]}"; do
    order=("${subjects[@]}")
    [ $((round % 2)) -eq 0 ] && order=(cmatrix glyphrain)
    for s in "${order[@]}"; do
      read -r p sv b f < <(measure "$s" "$size")
      results[$size $s]+="$p $sv $b $f;"
      echo "round $round $size $s: program $((p / 1000000)) ms, tmux $((sv / 1000000)) ms" \
        "in ${seconds}s; $f frames, $b bytes in 3s"
    done
  done
done

echo
echo "At steady state in tmux, medians of $rounds rounds of ${seconds}s (cmatrix -s -u $delay);"
echo "CPU as a share of one core:"
printf '%-8s %-10s %8s %8s %8s %9s %12s %8s\n' size subject program tmux total frames/s \
  bytes/frame ratio
for size in "${sizes[@]}"; do
  for s in "${subjects[@]}"; do
    printf '%s\n' "${results[$size $s]}" | tr ';' '\n' | sed '/^$/d' >"$work/$s"
  done
  awk -v seconds="$seconds" -v size="$size" '
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) {
        t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    FNR == 1 { ++subject; name[subject] = FILENAME; sub(/.*\//, "", name[subject]); n = 0 }
    { ++n; p[n] = $1; s[n] = $2; t[n] = $1 + $2; b[n] = $4 > 0 ? $3 / $4 : 0; f[n] = $4 / 3
      P[subject] = median(p, n); S[subject] = median(s, n); T[subject] = median(t, n)
      B[subject] = median(b, n); F[subject] = median(f, n) }
    END {
      for (i = 1; i <= subject; ++i)
        printf "%-8s %-10s %7.2f%% %7.2f%% %7.2f%% %9.1f %12.0f %8s\n", size, name[i],
               P[i] / seconds / 1e7, S[i] / seconds / 1e7, T[i] / seconds / 1e7, F[i], B[i],
               i == 1 ? sprintf("%.2f", T[1] / T[2]) : ""
    }' "$work/glyphrain" "$work/cmatrix"
done

echo
echo "Exec to the first drawn glyph at 80 x 24, side by side, in milliseconds (median, rounds):"
/usr/bin/python3 bench/terminal_first_glyph.py "$((rounds > 7 ? rounds : 7))" 80 24 \
  "glyphrain=env TERM=tmux-256color XDG_CONFIG_HOME=$work/plain $root/build/linux/glyphrain -terminal" \
  "cmatrix=env TERM=tmux-256color cmatrix -s -u $delay" | tee "$work/first"
awk '{ t[NR] = $2 } END { printf "glyphrain / cmatrix: %.2f\n", t[1] / t[2] }' "$work/first"

# Allocations after start-up: a run of 2 s and one of 8 s differ by what the frames allocate.
cc -O2 -shared -fPIC -o "$work/allocation_counter.so" bench/allocation_counter.c
allocations() {
  rm -f "$work/count"
  tmux -L "$socket" -f /dev/null new-session -d -x 200 -y 60 -s bench \
    "TERM=tmux-256color XDG_CONFIG_HOME=$work/plain ALLOCATION_REPORT=$work/count \
     LD_PRELOAD=$work/allocation_counter.so exec $root/build/linux/glyphrain -terminal"
  sleep "$1"
  tmux -L "$socket" send-keys -t bench x
  for _ in $(seq 1 100); do [ -s "$work/count" ] && break; sleep 0.05; done
  tmux -L "$socket" kill-server 2>/dev/null || true
  cat "$work/count"
}
short=$(allocations 2)
long=$(allocations 8)
echo "glyphrain -terminal allocations: $short in a 2 s run, $long in an 8 s run" \
     "($(( (long - short) )) more for about 120 more frames)"
