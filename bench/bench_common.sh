# What the benchmark scripts set up alike; sourced, with $work the run's scratch folder.

# A settings file with a message under $1 (an XDG_CONFIG_HOME): the rain spells "WAKE UP".
write_message_settings() {
  mkdir -p "$1/glyphrain"
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Brixo\\Glyphrain Screen Saver]\n"Messages"=hex(7):57,00,41,00,4b,00,45,00,20,00,55,00,50,00,00,00,00,00\n' \
    >"$1/glyphrain/settings.reg"
}

# A fresh Xvfb of $1 pixels (1920x1080 unless named) with the desktop's font resolution at $2
# dots per inch (96 unless named: Xft.dpi 192 is a desktop at scale 2): its process in $server,
# DISPLAY naming it.
start_server() {
  rm -f "$work/display"
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "${1:-1920x1080}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  server=$!
  exec 3>&-
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(cat "$work/display")"
  if [ "${2:-96}" != 96 ]; then
    echo "Xft.dpi: $2" | xrdb -merge
  fi
}

# The median of the numbers given.
median() {
  printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
