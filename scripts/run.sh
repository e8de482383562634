#!/usr/bin/env bash
# Builds glyphrain.scr and runs it as the system runs a screen saver (/s).
# With a display ($DISPLAY set) the saver covers it until a key, a click or a real movement of
# the mouse ends it. Without one it runs for a few seconds in a virtual display and writes what
# was on the screen to a PNG and a short animated GIF.
#
#   scripts/run.sh            the saver
#   scripts/run.sh /c         any other switch: /c configures, /p 0 answers a preview request
set -eu
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)" --target glyphrain
scr=$root/build/win32/glyphrain.scr
home=$root/build/run

args=("$@")
[ ${#args[@]} -eq 0 ] && args=(/s)

if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
  scripts/wine-run --home "$home" --host-display "$scr" "${args[@]}"
  exit $?
fi

# No display: a virtual one, a few frames captured, then a key ends the saver.
out=$root/build/run/shots
rm -rf "$out"
mkdir -p "$out"
scripts/wine-run --home "$home" "$scr" "${args[@]}" &
saver=$!
eval "$(scripts/wine-run --home "$home" --env)"
trap 'kill $saver 2>/dev/null || true; scripts/wine-run --home "$home" --stop' EXIT

for _ in $(seq 1 100); do
  xdotool search --name '^Glyphrain Viewer$' >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 3
for i in $(seq -w 1 12); do
  xwd -root -silent >"$out/frame$i.xwd"
  sleep 0.15
done
for f in "$out"/frame*.xwd; do convert "xwd:$f" "${f%.xwd}.png" && rm -f "$f"; done
cp "$out/frame12.png" "$root/build/run/glyphrain.png"
convert -delay 15 -loop 0 "$out"/frame*.png "$root/build/run/glyphrain.gif"
xdotool key space >/dev/null 2>&1 || true
wait $saver || true
echo "The saver's screen: $root/build/run/glyphrain.png (animation: $root/build/run/glyphrain.gif)"
