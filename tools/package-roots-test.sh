#!/bin/sh
# Builds the source package, tests included, in clean Debian roots: package-roots-test.sh OUT_DIR [ROOT...].
# A ROOT is bookworm-i386 or unstable-amd64 (the default is both, one after the other). Each is made
# by mmdebstrap --variant=buildd from this machine's apt sources, gets the Build-Depends with
# apt-get build-dep, and builds the source package from the last commit as a user who is not root,
# with the network taken away (unshare -n). On unstable, unstable's lintian then checks the
# upload. Each root's log, packages and lintian tags land in OUT_DIR/ROOT/; OUT_DIR/summary
# gives each build's result and time. Needs root (mmdebstrap's root mode) and mmdebstrap.
# JOBS in the environment bounds the build's jobs (default 4).
set -eu

usage() {
    echo "usage: package-roots-test.sh OUT_DIR [bookworm-i386|unstable-amd64]..." >&2
    exit 2
}

fail() {
    echo "package-roots-test.sh: $*" >&2
    exit 1
}

# The build, run by mmdebstrap as its customize hook inside the fresh root ROOT_DIR: the source
# package is in ROOT_DIR/build/src, the results go to OUT (both set by the outer run).
build_inside() {
    root=$1
    chroot "$root" apt-get build-dep -y -q /build/src/"$DSC_NAME" >"$OUT/build-dep.log" 2>&1 ||
        fail "apt-get build-dep failed in $ROOT_NAME: see $OUT/build-dep.log"
    # Before dpkg 1.22.13 (bookworm's is 1.21) a package that leaves Rules-Requires-Root to its
    # default is built under fakeroot, as sbuild and pbuilder roots always have it.
    if [ "$ROOT_NAME" = bookworm-i386 ]; then
        chroot "$root" apt-get install -y -q fakeroot >>"$OUT/build-dep.log" 2>&1
    fi
    chroot "$root" useradd --create-home --user-group builder
    chroot "$root" chown -R builder:builder /build
    started=$(date +%s)
    status=0
    unshare -n chroot "$root" setpriv --reuid=builder --regid=builder --init-groups \
        env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/home/builder LC_ALL=C.UTF-8 \
        DEB_BUILD_OPTIONS="parallel=$JOBS" \
        sh -c 'cd /build && dpkg-source -x src/*.dsc tree >/dev/null &&
               cd tree && dpkg-buildpackage -us -uc' >"$OUT/build.log" 2>&1 || status=$?
    echo "$(($(date +%s) - started))" >"$OUT/seconds"
    echo "$status" >"$OUT/status"
    cp "$root"/build/*.deb "$root"/build/*.changes "$root"/build/*.buildinfo "$OUT/" 2>/dev/null || true
    if [ "$status" -eq 0 ] && [ "$ROOT_NAME" = unstable-amd64 ]; then
        chroot "$root" apt-get install -y -q lintian >"$OUT/lintian-install.log" 2>&1
        chroot "$root" setpriv --reuid=builder --regid=builder --init-groups \
            env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/home/builder LC_ALL=C.UTF-8 \
            sh -c 'cd /build && lintian --version && lintian -I -E --pedantic --tag-display-limit 0 *.changes' \
            >"$OUT/lintian.txt" 2>&1 || true
        newest_gxx_werror "$root"
    fi
}

# The game and every test built again with the newest g++ unstable offers and -Werror: a warning
# a new compiler finds is named here before it breaks someone's build. Its result goes to
# OUT/werror-status, its log to OUT/werror.log.
newest_gxx_werror() {
    root=$1
    gxx=$(chroot "$root" apt-cache search --names-only '^g\+\+-[0-9]+$' | cut -d' ' -f1 | sort -t- -k2 -n | tail -n 1)
    chroot "$root" apt-get install -y -q "$gxx" >"$OUT/werror.log" 2>&1
    status=0
    unshare -n chroot "$root" setpriv --reuid=builder --regid=builder --init-groups \
        env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/home/builder LC_ALL=C.UTF-8 \
        sh -c "$gxx --version | head -n 1 && cd /build/tree &&
               cmake -S . -B /build/werror -DCMAKE_CXX_COMPILER=$gxx -DCMAKE_CXX_FLAGS=-Werror \
                 -DNUBELORA_BUILD_MACHINE_TESTS=ON >/dev/null &&
               cmake --build /build/werror -j$JOBS" >>"$OUT/werror.log" 2>&1 || status=$?
    echo "$gxx $status" >"$OUT/werror-status"
}

if [ "${1-}" = --inside ]; then
    build_inside "$2"
    exit 0
fi

[ $# -ge 1 ] || usage
out=$1
shift
roots=${*:-bookworm-i386 unstable-amd64}
for root_name in $roots; do
    case "$root_name" in
        bookworm-i386 | unstable-amd64) ;;
        *) usage ;;
    esac
done
[ "$(id -u)" -eq 0 ] || fail "mmdebstrap makes the roots in its root mode: run this as root"
command -v mmdebstrap >/dev/null || fail "mmdebstrap is missing: install-deps.sh test installs it"

top=$(git rev-parse --show-toplevel 2>/dev/null) || fail "run this in a clone of Nubelora"
self=$top/tools/package-roots-test.sh
mkdir -p -- "$out"
out=$(cd -- "$out" && pwd)
JOBS=${JOBS:-4}
export JOBS

# The source package, from the release tarball of the last commit, made once for every root.
src=$out/source
rm -rf -- "$src"
"$top/tools/package.sh" dist "$src" >/dev/null
orig=$(ls "$src"/nubelora_*.orig.tar.xz)
tar -xf "$orig" -C "$src"
git -C "$top" archive --format=tar --prefix=debian/ HEAD:debian | tar -xf - -C "$src"/nubelora-*/
(cd "$src" && dpkg-source -b nubelora-* >/dev/null)
rm -rf -- "$src"/nubelora-*/
DSC_NAME=$(cd "$src" && ls ./*.dsc | sed 's|^\./||')
export DSC_NAME

summary=$out/summary
: >"$summary"
overall=0
for root_name in $roots; do
    suite=${root_name%-*}
    arch=${root_name#*-}
    OUT=$out/$root_name
    ROOT_NAME=$root_name
    export OUT ROOT_NAME
    rm -rf -- "$OUT"
    mkdir -p -- "$OUT"
    echo "package-roots-test: $root_name: making the root and building in it (log: $OUT/build.log)"
    # Unstable's Release says until when it is fresh, and a mirror that serves a snapshot (as this
    # machine's may) is older than that: the signatures are still checked, not the date.
    fresh_opt='Acquire::Check-Valid-Until "true"'
    [ "$suite" = unstable ] && fresh_opt='Acquire::Check-Valid-Until "false"'
    started=$(date +%s)
    mmdebstrap --mode=root --variant=buildd --arch="$arch" --quiet --aptopt="$fresh_opt" \
        --customize-hook="mkdir -p \"\$1/build/src\" && cp $src/* \"\$1/build/src/\"" \
        --customize-hook="\"$self\" --inside \"\$1\"" \
        "$suite" /dev/null >"$OUT/mmdebstrap.log" 2>&1 || echo 1 >"$OUT/status"
    total=$(($(date +%s) - started))
    status=$(cat "$OUT/status" 2>/dev/null || echo 1)
    build_seconds=$(cat "$OUT/seconds" 2>/dev/null || echo '?')
    if [ "$status" -eq 0 ]; then
        result=built
    else
        result="FAILED ($status)"
        overall=1
    fi
    line="$root_name: $result; the build $build_seconds s, with making the root $total s"
    if [ -f "$OUT/werror-status" ]; then
        line="$line; -Werror with $(cut -d' ' -f1 "$OUT/werror-status"): $(cut -d' ' -f2 "$OUT/werror-status" | sed 's/^0$/clean/')"
    fi
    if [ -f "$OUT/lintian.txt" ]; then
        tags=$(sed -n 's/^\([EWIPXO]\): [^:]*: \([^ ]*\).*/\1 \2/p' "$OUT/lintian.txt" | sort -u |
            paste -sd, - | sed 's/,/, /g')
        line="$line; lintian: ${tags:-no tags}"
    fi
    echo "$line" | tee -a "$summary"
done
exit "$overall"
