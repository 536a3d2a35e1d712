#!/bin/sh
# Installs the Debian packages that building, playing and testing Nubelora need.
# Costs one dpkg query when everything is already there.
set -eu

packages="
  cmake make g++ pkg-config
  libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev
  libsdl1.2-compat
  fonts-comic-neue
  python3 python3-pil python3-numpy lame vorbis-tools sox
  libgtest-dev googletest libbenchmark-dev
  xvfb xdotool x11-utils imagemagick openbox
  clang libclang-rt-14-dev valgrind
  lbreakout2 ltris circuslinux
  dpkg-dev desktop-file-utils file
"

missing=""
for pkg in $packages; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  case "$status" in
    *"ok installed"*) ;;
    *) missing="$missing $pkg" ;;
  esac
done

[ -z "$missing" ] && exit 0

echo "Installing missing packages:$missing"
if [ "$(id -u)" -eq 0 ]; then
  runner=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  runner="sudo"
else
  echo "Some packages Nubelora needs are missing. Install them with:" >&2
  echo "  sudo apt-get install -y$missing" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
# A fresh machine has no package lists yet; refresh them when the install cannot find a package.
$runner apt-get install -y -q --no-install-recommends $missing ||
  { $runner apt-get update -q && $runner apt-get install -y -q --no-install-recommends $missing; }
