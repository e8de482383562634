#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing, and any
# further packages named as arguments (the benchmarks' peers).
# Runs apt-get as root (through sudo when the caller is not root).
set -eu

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev python3
  libgtest-dev googletest libbenchmark-dev
  mingw-w64 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  g++-mingw-w64-i686-win32 gcc-mingw-w64-i686-win32
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  g++-mingw-w64-x86-64-win32 gcc-mingw-w64-x86-64-win32 nsis
  wine wine32:i386 wine64 fonts-wine libxinerama1:i386
  xvfb xserver-xephyr xauth xdotool x11-apps x11-utils x11-xserver-utils imagemagick
  fonts-liberation fonts-wqy-microhei fonts-dejavu-core
  pkg-config libx11-dev libxrandr-dev libxinerama-dev libpango1.0-dev libcairo2-dev
  libgtk-3-dev fontconfig xscreensaver dpkg-dev locales gettext debootstrap strace
  libncurses-dev ncurses-base tmux screen python3-pyte
  libwayland-dev libwayland-bin wayland-protocols sway grim wtype swayidle swaylock
  mutter dbus-daemon python3-gi gir1.2-glib-2.0 gir1.2-gstreamer-1.0 pipewire wireplumber
  gstreamer1.0-pipewire gstreamer1.0-plugins-base libxss-dev plasma-wayland-protocols
  lintian pandoc zip git faketime
  kwin-wayland
)
packages+=("$@")
# The languages the tests run in, and one that has no catalogue.
locales=(en_US de_DE fr_FR es_ES pt_BR ru_RU ja_JP zh_CN nl_NL)

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# Makes the locales above that the system lacks; Wine and gettext fall back to English without
# a word in a locale that does not exist.
generate_locales() {
  local have wanted=() name
  have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
  for name in "${locales[@]}"; do
    printf '%s\n' "$have" | grep -qx "$(echo "$name.utf8" | tr 'A-Z' 'a-z')" || wanted+=("$name")
  done
  [ ${#wanted[@]} -eq 0 ] && return 0
  echo "Generating locales: ${wanted[*]}"
  for name in "${wanted[@]}"; do
    if grep -q "^# *$name.UTF-8 UTF-8" /etc/locale.gen; then
      "${sudo[@]}" sed -i "s/^# *\($name.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    elif ! grep -q "^$name.UTF-8 UTF-8" /etc/locale.gen; then
      echo "$name.UTF-8 UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    fi
  done
  "${sudo[@]}" locale-gen >/dev/null
}
trap generate_locales EXIT

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
