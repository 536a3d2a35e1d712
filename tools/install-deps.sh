#!/bin/sh
# Installs the Debian packages one of Nubelora's jobs needs: install-deps.sh play|package|test.
# `play` is what building and playing need; `package` adds what making the source and binary packages needs; `web` what
# the browser build needs; `test` adds the tests' and measurements' tools (Chromium among them). `install-deps.sh --list SET` prints a set's packages.
# Costs one dpkg query when everything is already there.
set -eu

# One package a line, so that adding one is a one-line change.
# Building the game and drawing its pictures and sounds, and playing it.
play_packages="
  cmake
  make
  g++
  pkg-config
  libsdl1.2-dev
  libsdl-image1.2-dev
  libsdl-mixer1.2-dev
  libsdl-ttf2.0-dev
  fonts-comic-neue
  python3
  python3-pil
  python3-numpy
  lame
  vorbis-tools
"

# Making the release tarball and the Debian packages besides: git archive and xz for the
# tarball, debhelper and dpkg-dev for the packages (dpkg-buildpackage refuses to start without
# build-essential), GoogleTest for the tests the package build runs, and the decoders those tests
# hear the music and ambience through (libmad's header for the check that reads its records as it
# lays them out).
package_packages="
  git
  xz-utils
  dpkg-dev
  debhelper
  build-essential
  libgtest-dev
  libmad0-dev
  libvorbisfile3
"

# The browser build: Debian's Emscripten (its own clang, LLVM and node come with it).
web_packages="
  emscripten
"

# The tests, the sanitizers, the fuzzer, the benchmarks and the side-by-side with other games; the
# world table server (HTTP, JSON, its two stores and the tokens' HMAC) and the PostgreSQL its
# tests start.
test_packages="
  libgtest-dev
  googletest
  libbenchmark-dev
  libsdl1.2-compat
  xvfb
  xdotool
  x11-utils
  imagemagick
  openbox
  sox
  libmad0
  libvorbisfile3
  clang
  libclang-rt-14-dev
  valgrind
  strace
  lbreakout2
  ltris
  circuslinux
  desktop-file-utils
  lintian
  piuparts
  mmdebstrap
  blhc
  diffoscope-minimal
  faketime
  appstream
  man-db
  chromium
  libcpp-httplib-dev
  nlohmann-json3-dev
  libsqlite3-dev
  libpq-dev
  libssl-dev
  postgresql
"

usage() {
  echo "usage: install-deps.sh [--list] play|package|web|test" >&2
  exit 2
}

# Each set includes the ones before it: the tests build the package and the browser build, the
# package and the browser build each build the game.
packages_of() {
  case "$1" in
    play) echo $play_packages ;;
    package) echo $play_packages $package_packages ;;
    web) echo $play_packages $web_packages ;;
    test) echo $play_packages $package_packages $web_packages $test_packages ;;
    *) usage ;;
  esac
}

list_only=no
if [ "${1-}" = --list ]; then
  list_only=yes
  shift
fi
[ $# -eq 1 ] || usage
packages=$(packages_of "$1")
if [ "$list_only" = yes ]; then
  printf '%s\n' $packages
  exit 0
fi

# make -j starts the installs of two sets side by side (the tests' and the browser build's): each
# would find the same packages missing, and the two apt-get runs would fight over apt's lock. Runs
# of this checkout take turns, and each looks for what is missing only once the one before has
# ended. The lock is this script's own file, which every run opens and none has to create.
exec 9<"$0"
flock 9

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
  echo "  sudo apt-get install -y --no-install-recommends$missing" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
# Another package manager at work (another checkout's install, the system's own upgrades) is
# waited for rather than failed against.
wait_for_apt="-o DPkg::Lock::Timeout=600"
# A fresh machine has no package lists yet; refresh them when the install cannot find a package.
$runner apt-get install $wait_for_apt -y -q --no-install-recommends $missing ||
  { $runner apt-get update $wait_for_apt -q &&
    $runner apt-get install $wait_for_apt -y -q --no-install-recommends $missing; }
