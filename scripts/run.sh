#!/usr/bin/env bash
# Builds glyphrain and runs it. Natively on Linux by default: with a display ($DISPLAY set) the
# saver covers it until a key, a click or a real movement of the mouse ends it. Without one it
# runs for a few seconds in a virtual display and writes what was on the screen to a PNG and a
# short animated GIF. With --windows the same for glyphrain.scr under Wine: the 32-bit saver, or
# the 64-bit one where the kernel runs no 32-bit code.
#
#   scripts/run.sh                 the native saver (any option is passed on: -root, --help)
#   scripts/run.sh -settings       the settings dialog (also /c), pictured without a display
#   scripts/run.sh --windows       glyphrain.scr as Windows runs a saver (/s)
#   scripts/run.sh --windows /c    any other switch: /c configures, /p 0 answers a preview request
set -eu
cd "$(dirname "$0")/.."
root=$PWD

windows=0
if [ "${1:-}" = "--windows" ]; then
  windows=1
  shift
fi
args=("$@")
out=$root/build/run
shots=$out/shots
# The configuration dialog's window title on both platforms, in any language: every
# translation of its caption begins with the dialog's name, the caption but its last word.
dialog_title="^$(sed -n 's/^CAPTION "\(.*\) [^ ]*"$/\1/p' resources/config_dialog.rc.in)"

bash scripts/deps.sh

# Captures the virtual display $DISPLAY into $out/glyphrain.png and .gif.
capture() {
  rm -rf "$shots"
  mkdir -p "$shots"
  sleep 3
  for i in $(seq -w 1 12); do
    xwd -root -silent >"$shots/frame$i.xwd"
    sleep 0.15
  done
  for f in "$shots"/frame*.xwd; do convert "xwd:$f" "${f%.xwd}.png" && rm -f "$f"; done
  cp "$shots/frame12.png" "$out/glyphrain.png"
  convert -delay 15 -loop 0 "$shots"/frame*.png "$out/glyphrain.gif"
}

wait_for_title() {
  for _ in $(seq 1 150); do
    xdotool search --name "$1" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

if [ $windows -eq 0 ]; then
  cmake --preset linux >/dev/null
  cmake --build --preset linux -j "$(nproc)" --target glyphrain
  program=$root/build/linux/glyphrain
  if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
    exec "$program" "${args[@]}"
  fi
  # No display: a private virtual one on a display number Xvfb picks itself.
  mkdir -p "$out"
  exec 3>"$out/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$out/xvfb.log" 2>&1 &
  xvfb=$!
  exec 3>&-
  for _ in $(seq 1 100); do [ -s "$out/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(cat "$out/display")"
  saver=
  trap '[ -n "$saver" ] && kill "$saver" 2>/dev/null; kill $xvfb 2>/dev/null; wait 2>/dev/null || true' EXIT
  trap 'exit 1' INT TERM
  case "${args[*]:-}" in
    "" | /s | /S | -s | -S)
      "$program" "${args[@]}" &
      saver=$!
      wait_for_title '^Glyphrain Viewer$' || { echo "The saver showed no window." >&2; exit 1; }
      capture
      xdotool key space >/dev/null 2>&1 || true
      wait "$saver" || true
      saver=
      echo "The saver's screen: $out/glyphrain.png (animation: $out/glyphrain.gif)"
      ;;
    -root | --root)
      "$program" -root &
      saver=$!
      capture
      kill -TERM "$saver"
      wait "$saver" || true
      saver=
      echo "The saver on the root window: $out/glyphrain.png (animation: $out/glyphrain.gif)"
      ;;
    -settings | --settings | [/-][cC]*)
      "$program" "${args[@]}" &
      saver=$!
      wait_for_title "$dialog_title" || { echo "The settings dialog did not show." >&2; exit 1; }
      sleep 1
      xwd -root -silent | convert xwd:- "$out/dialog.png"
      xdotool search --name "$dialog_title" windowfocus --sync key Escape >/dev/null 2>&1 || true
      wait "$saver" || true
      saver=
      echo "The settings dialog: $out/dialog.png"
      ;;
    *)
      "$program" "${args[@]}"
      ;;
  esac
  exit 0
fi

if scripts/runs-32-bit-code >/dev/null; then preset=win32; else preset=win64; fi
cmake --preset $preset >/dev/null
cmake --build --preset $preset -j "$(nproc)" --target glyphrain
scr=$root/build/$preset/glyphrain.scr
export GLYPHRAIN_WINE_ARCH=$preset
home=$root/build/run
[ ${#args[@]} -eq 0 ] && args=(/s)

if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
  scripts/wine-run --home "$home" --host-display "$scr" "${args[@]}"
  exit $?
fi

# What the switch shows: the saver's window for s, the dialog's own window for the dialog
# (c, any other switch or none), nothing for the preview request and the password change.
switch=$(printf '%s' "${args[0]}" | sed -E 's|^[-/]?(.).*|\1|' | tr 'A-Z' 'a-z')
case "$switch" in
  s) title='^Glyphrain Viewer$'; what="The saver's screen" ;;
  p | a) title= ;;
  *) title=$dialog_title; what="The configuration dialog" ;;
esac

eval "$(scripts/wine-run --home "$home" --env)"
# Wine draws a window's caption buttons with the Marlett font, which it does not install in a
# prefix: this picture's prefix gets the copy Debian ships (fonts-wine), for a real close box.
marlett=/usr/share/wine/fonts/marlett.ttf
if [ -f "$marlett" ] && [ ! -f "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ]; then
  cp "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf"
fi
scripts/wine-run --home "$home" "$scr" "${args[@]}" &
saver=$!
trap 'kill $saver 2>/dev/null || true; scripts/wine-run --home "$home" --stop' EXIT

if [ -z "$title" ]; then
  code=0
  wait $saver || code=$?
  echo "glyphrain.scr ${args[*]} showed nothing and exited with $code."
  exit 0
fi
if ! wait_for_title "$title"; then
  echo "glyphrain.scr ${args[*]} showed no window." >&2
  exit 1
fi
capture
# Space ends the saver; Escape cancels the dialog without storing anything.
if [ "$switch" = s ]; then key=space; else key=Escape; fi
xdotool key "$key" >/dev/null 2>&1 || true
wait $saver || true
echo "$what: $out/glyphrain.png (animation: $out/glyphrain.gif)"
