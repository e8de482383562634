#!/usr/bin/env bash
# Measures glyphrain -terminal against Debian's cmatrix (run as a black box) in a private,
# headless tmux at 200 x 60 characters, once the rain has filled the screen: CPU of the program
# and of the tmux server as a share of one core, then (traced, after the CPU) the frames and the
# bytes written per frame. The subjects take turns (round-robin), each in a fresh server. A
# frame is one of glyphrain's writes to the terminal, one of cmatrix's sleeps between frames (it
# writes a frame in many pieces). Then whether a frame of glyphrain allocates: the allocations of
# a short and a long run. Not a test: it prints numbers.
#
#   bench/terminal_vs_cmatrix.sh [ROUNDS] [SECONDS] [CMATRIX_DELAY] [WARM_UP_SECONDS]
set -eu
cd "$(dirname "$0")/.."
root=$PWD
. bench/bench_common.sh
rounds=${1:-3}
seconds=${2:-10}
delay=${3:-4}
warmup=${4:-25}

bash scripts/deps.sh cmatrix strace
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target glyphrain glyphrain-terminal >/dev/null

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
write_message_settings "$work/message"
hz=$(getconf CLK_TCK)

command_of() {
  case "$1" in
    glyphrain-*) echo "XDG_CONFIG_HOME=$work/${1#glyphrain-} exec $root/build/linux/glyphrain -terminal" ;;
    # Its screen-saver mode, the nearest to what glyphrain is; the default look otherwise.
    cmatrix) echo "exec cmatrix -s -u $delay" ;;
  esac
}

# The system call each subject makes once per frame. glyphrain writes to the terminal through a
# descriptor of its own (non-blocking), not standard output; nothing else is written.
frame_call() {
  case "$1" in
    glyphrain-*) echo 'write(' ;;
    cmatrix) echo 'clock_nanosleep(' ;;
  esac
}

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Runs one subject; prints "program-ticks server-ticks traced-bytes traced-frames".
measure() {
  rm -f "$work/trace"
  tmux -L "$socket" -f /dev/null new-session -d -x 200 -y 60 -s bench \
    "TERM=tmux-256color $(command_of "$1")"
  sleep "$warmup"
  local pane server p0 s0 p1 s1 frames written
  pane=$(tmux -L "$socket" display -p -t bench '#{pane_pid}')
  server=$(tmux -L "$socket" display -p '#{pid}')
  p0=$(ticks "$pane"); s0=$(ticks "$server")
  sleep "$seconds"
  p1=$(ticks "$pane"); s1=$(ticks "$server")
  timeout 3 strace -qq -p "$pane" -e trace=write,clock_nanosleep -e signal=none \
    -o "$work/trace" 2>/dev/null || true
  frames=$(grep -cF "$(frame_call "$1")" "$work/trace" || true)
  written=$(awk '/^write\(/ { n += $NF } END { print n + 0 }' "$work/trace")
  tmux -L "$socket" kill-server 2>/dev/null || true
  sleep 0.3
  echo "$((p1 - p0)) $((s1 - s0)) $written $frames"
}

subjects=(glyphrain-plain glyphrain-message cmatrix)
declare -A program server bytes writes
for s in "${subjects[@]}"; do program[$s]=0; server[$s]=0; bytes[$s]=0; writes[$s]=0; done
for round in $(seq 1 "$rounds"); do
  for s in "${subjects[@]}"; do
    read -r p sv b w < <(measure "$s")
    program[$s]=$((program[$s] + p)); server[$s]=$((server[$s] + sv))
    bytes[$s]=$((bytes[$s] + b)); writes[$s]=$((writes[$s] + w))
    echo "round $round $s: program $p ticks, tmux $sv ticks in ${seconds}s; $w frames, $b bytes in 3s"
  done
done

echo
echo "200 x 60 in tmux, $rounds rounds of ${seconds}s after ${warmup}s (cmatrix -u $delay):"
printf '%-18s %8s %8s %8s %9s %12s\n' subject program tmux total frames/s bytes/frame
for s in "${subjects[@]}"; do
  awk -v p="${program[$s]}" -v sv="${server[$s]}" -v b="${bytes[$s]}" -v w="${writes[$s]}" \
      -v r="$rounds" -v t="$seconds" -v hz="$hz" -v name="$s" 'BEGIN {
    time = r * t; fps = w / (r * 3)
    printf "%-18s %7.1f%% %7.1f%% %7.1f%% %9.1f %12.0f\n", name, 100 * p / hz / time,
           100 * sv / hz / time, 100 * (p + sv) / hz / time, fps, (w > 0 ? b / w : 0)
  }'
done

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
