#!/bin/sh
# Makes Nubelora's release tarball and Debian packages from the last commit: package.sh dist|build OUT_DIR.
# `dist` writes OUT_DIR/nubelora_VERSION.orig.tar.xz from `git archive`; `build` makes it and then
# the source package and the binary packages from it with dpkg-buildpackage, offline where it can
# (as root), its log in OUT_DIR/nubelora_VERSION_ARCH.build. JOBS in the environment bounds the
# build's jobs. Uncommitted changes are left out, as a builder working from the tarball would.
set -eu

usage() {
    echo "usage: package.sh dist|build OUT_DIR" >&2
    exit 2
}

fail() {
    echo "package.sh: $*" >&2
    exit 1
}

[ $# -eq 2 ] || usage
action=$1
out=$2
case "$action" in
    dist | build) ;;
    *) usage ;;
esac

top=$(git rev-parse --show-toplevel 2>/dev/null) ||
    fail "the tarball is made from the git history: run this in a clone of Nubelora"
cd "$top"
mkdir -p -- "$out"
out=$(cd -- "$out" && pwd)

# The package's version is debian/changelog's, as Debian's tools read it; its upstream part (no
# epoch, no Debian revision: 1.0.0+dfsg or 1.1.0~rc1 as well) names the tarball.
version=$(sed -n '1s/^nubelora (\([^) ]*\)).*/\1/p' debian/changelog)
[ -n "$version" ] || fail "debian/changelog does not begin with an entry 'nubelora (VERSION) ...'"
upstream=${version#*:}
upstream=${upstream%-*}
# The file names leave the epoch out, as dpkg's do.
version=${version#*:}
orig=$out/nubelora_$upstream.orig.tar.xz

make_dist() {
    if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
        echo "package.sh: uncommitted changes are not in the tarball; it holds the last commit" >&2
    fi
    # git archive dates every file by the commit; xz on one thread packs the same bytes each time.
    git archive --format=tar --prefix="nubelora-$upstream/" HEAD | xz -9 -T1 >"$orig.part"
    mv -f -- "$orig.part" "$orig"
    echo "tarball: $orig"
}

# dpkg-buildpackage's exit status, past the pipe into tee.
build_packages() {
    arch=$(dpkg-architecture -qDEB_HOST_ARCH)
    log=$out/nubelora_${version}_$arch.build
    tree=$out/nubelora-$upstream
    rm -rf -- "$tree"
    tar -xf "$orig" -C "$out"
    # The tarball is upstream's; the packaging joins it from the same commit (archived as a tree,
    # past the tarball's export-ignore, and dated by the commit as the tarball is).
    git archive --format=tar --prefix=debian/ HEAD:debian | tar -xf - -C "$tree"
    find "$tree/debian" -exec touch -h -d "@$(git log -1 --format=%ct)" {} +
    # Every date the build writes is the last commit's.
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    export SOURCE_DATE_EPOCH
    # A package build must not need the network; only root can take it away.
    if unshare -n true 2>/dev/null; then
        offline='unshare -n'
    else
        offline=''
        echo "package.sh: building with the network on: taking it away (unshare -n) needs root" >&2
    fi
    status_file=$out/.build-status
    {
        status=0
        (cd "$tree" && $offline dpkg-buildpackage -us -uc -j"${JOBS:-$(nproc)}") 2>&1 || status=$?
        echo "$status" >"$status_file"
    } | tee "$log"
    status=$(cat "$status_file")
    rm -f -- "$status_file"
    [ "$status" -eq 0 ] || fail "dpkg-buildpackage failed ($status); its log is $log, the tree $tree"
    rm -rf -- "$tree"
    echo "packages in $out:"
    ls -1 "$out" | sed -n "/^nubelora.*_$version[._]/s/^/  /p; /^nubelora_$upstream\.orig/s/^/  /p"
}

make_dist
if [ "$action" = build ]; then
    build_packages
fi
