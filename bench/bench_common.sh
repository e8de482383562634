# What the benchmark scripts set up alike; sourced, with $work the run's scratch folder.

# A settings file with a message under $1 (an XDG_CONFIG_HOME): the rain spells "WAKE UP".
write_message_settings() {
  mkdir -p "$1/glyphrain"
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Brixo\\Glyphrain Screen Saver]\n"Messages"=hex(7):57,00,41,00,4b,00,45,00,20,00,55,00,50,00,00,00,00,00\n' \
    >"$1/glyphrain/settings.reg"
}

# A fresh 1920 x 1080 Xvfb: its process in $server, DISPLAY naming it.
start_server() {
  rm -f "$work/display"
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  server=$!
  exec 3>&-
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(cat "$work/display")"
}
