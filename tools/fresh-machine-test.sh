#!/bin/sh
# Runs the README's two commands on a fresh Debian 12 machine: fresh-machine-test.sh DIR [RUN...].
# Makes a minimal Debian 12 root (Essential and required packages, apt, and the sudo and make the
# README's commands start from) from this machine's apt sources, puts a clean clone of the last
# commit in it, and there runs `make play` (which must end on the game's one "no display" line:
# no X server comes with playing) and then `make test`. Each RUN gets a root of its own: `user`
# runs both as a user who is not root, with sudo as the set-up expects; `root` runs them as root
# (default: both, one after the other). Every root also has what our own machines never have: a
# site-wide Python hook that imports a module at every start, a file under /etc that no package
# ships, and umask 077 for the whole run. Ends with every step's result and time, each run's make
# test summary, and "N passed, N failed" over the steps; the result is 1 when any step failed.
# Needs root (mmdebstrap, mounts). Logs go to DIR/logs/; a root that passed is removed, one that
# failed is kept for a look (its mounts never outlive the run: each step runs in mount and PID
# namespaces of its own, which end with it).
set -eu

usage() {
    echo "usage: fresh-machine-test.sh DIR [user|root]..." >&2
    exit 2
}

fail() {
    echo "fresh-machine-test.sh: $*" >&2
    exit 1
}

[ $# -ge 1 ] || usage
dir=$1
shift
[ $# -gt 0 ] || set -- user root
for run in "$@"; do
    case "$run" in
        user | root) ;;
        *) usage ;;
    esac
done
[ "$(id -u)" -eq 0 ] || fail "making a Debian root and mounting in it needs root: sudo make fresh-machine-test"
for tool in mmdebstrap unshare pivot_root git; do
    command -v "$tool" >/dev/null || fail "$tool is missing (apt-get install mmdebstrap util-linux git)"
done

source_dir=$(git rev-parse --show-toplevel) || fail "run this in a clone of Nubelora"
mkdir -p -- "$dir/logs"
dir=$(cd -- "$dir" && pwd)
case "$dir" in
    /) fail "DIR must not be /" ;;
esac
logs=$dir/logs
SUITE=bookworm
USER_NAME=player
# The clone and the base system, made once and unpacked for each run.
clone_tar=$dir/clone.tar
base_tar=$dir/base.tar

# Each step in the namespaces of the current run, killed with them when this script is stopped.
step_pid=""
cleanup() {
    status=$?
    trap - EXIT INT TERM HUP
    [ -z "$step_pid" ] || kill "$step_pid" 2>/dev/null || true
    # unshare waits out SIGTERM; killed, it takes its namespace's processes along (--kill-child).
    [ ! -s "$dir/.in-root.pid" ] || kill -KILL "$(cat "$dir/.in-root.pid")" 2>/dev/null || true
    [ -z "$step_pid" ] || wait "$step_pid" 2>/dev/null || true
    rm -f -- "$dir/.in-root.pid"
    # The namespaces take their mounts with them; a mount seen here under DIR would be a fault of
    # this script, and is taken away all the same.
    leftover=$(awk -v dir="$dir/" 'index($2, dir) == 1 { print $2 }' /proc/self/mounts | sort -r)
    for mount_point in $leftover; do
        echo "fresh-machine-test.sh: unmounting $mount_point, left behind" >&2
        umount -l "$mount_point" || true
    done
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

results=""
passed=0
failed=0
# record NAME SECONDS STATUS: one line of the closing summary.
record() {
    if [ "$3" -eq 0 ]; then
        outcome=passed
        passed=$((passed + 1))
    else
        outcome=FAILED
        failed=$((failed + 1))
    fi
    results="$results$(printf '  %-14s %-6s %4d:%02d (%d s)' "$1" "$outcome" $(($2 / 60)) $(($2 % 60)) "$2")
"
}

# timed NAME LOG COMMAND...: runs the step in the background (so a signal can stop it), its output
# shown and kept in LOG, and records it.
timed() {
    name=$1
    log=$2
    shift 2
    start=$(date +%s)
    { result=0; "$@" 2>&1 || result=$?; echo "$result" >"$log.result"; } | tee "$log" &
    step_pid=$!
    wait "$step_pid" || true
    step_pid=""
    status=$(cat "$log.result" 2>/dev/null || echo 1)
    rm -f -- "$log.result"
    record "$name" $(($(date +%s) - start)) "$status"
    return "$status"
}

# A root is removed only with nothing mounted in it, and never across into another file system.
remove_root() {
    if awk -v root="$1/" 'index($2, root) == 1 { found = 1 } END { exit !found }' /proc/self/mounts; then
        echo "fresh-machine-test.sh: something is still mounted in $1; it stays" >&2
        return 1
    fi
    rm -rf --one-file-system -- "$1"
}

# The last commit as a fresh clone holds it: exactly `git archive`'s files, and the commit itself,
# from which the package test makes its tarball.
make_clone() {
    rm -rf -- "$dir/clone" "$clone_tar"
    git clone -q --depth 1 --no-local "file://$source_dir" "$dir/clone" || return 1
    [ "$(git -C "$dir/clone" rev-parse HEAD)" = "$(git -C "$source_dir" rev-parse HEAD)" ] ||
        { echo "the clone is not of HEAD"; return 1; }
    tar -C "$dir/clone" -cf "$clone_tar" . || return 1
    rm -rf -- "$dir/clone"
    echo "clone of $(git -C "$source_dir" rev-parse --short HEAD) in $clone_tar"
}

# This machine's apt sources, as it has them configured (files switched off by another suffix
# are not).
apt_sources() {
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -s "$file" ] && echo "$file"
    done
}

make_base() {
    rm -f -- "$base_tar"
    sources=$(apt_sources)
    [ -n "$sources" ] || { echo "no apt sources configured in /etc/apt"; return 1; }
    # In a mount namespace of its own, so whatever it mounts goes with it.
    # shellcheck disable=SC2086 # one argument a sources file
    unshare --mount --propagation private -- mmdebstrap --variant=minbase --format=tar --include=sudo,make \
        "$SUITE" "$base_tar.part" $sources && mv -f -- "$base_tar.part" "$base_tar"
}

# The site's own settings, which no package ships and no machine of ours has: the TLS library's
# configuration (read by cmake, curl, apt...), and a certificate hook every Python start imports,
# as an office machine's set-up does.
SITE_HOOK_DIR=/usr/local/lib/python3.11/dist-packages
SYSTEM_SITE_DIR=/usr/lib/python3/dist-packages
vary_the_machine() {
    root=$1
    mkdir -p "$root/etc/gnutls" "$root$SITE_HOOK_DIR" "$root$SYSTEM_SITE_DIR" || return 1
    cat >"$root/etc/gnutls/config" <<'EOF' || return 1
# This site's TLS settings, written by its administrator.
[overrides]
EOF
    cat >"$root$SITE_HOOK_DIR/site_certificates.py" <<'EOF' || return 1
"""This site's certificates for every Python program: its administrator's hook."""
try:
    import certifi  # noqa: F401
except ImportError:
    pass
EOF
    echo "import site_certificates" >"$root$SYSTEM_SITE_DIR/site-certificates.pth" || return 1
    # A chroot's packages start no services: nothing here would stop them.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d" && chmod 755 "$root/usr/sbin/policy-rc.d"
}

add_user() {
    root=$1
    chroot "$root" useradd -m -s /bin/bash "$USER_NAME" || return 1
    echo "$USER_NAME ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$USER_NAME" &&
        chmod 440 "$root/etc/sudoers.d/$USER_NAME"
}

# The namespaces' side of in_root: mounts what a booted machine has, makes the root the mount
# namespace's own (Chromium's sandbox makes user namespaces, which a chroot may not), and runs
# the command in a login shell of the user.
# shellcheck disable=SC2016 # expanded inside the namespaces
ENTER_ROOT='
set -e
root=$1
user=$2
command=$3
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount -t sysfs -o ro sysfs "$root/sys"
mount -t tmpfs -o mode=0755,size=16m dev "$root/dev"
for node in "null 1 3" "zero 1 5" "full 1 7" "random 1 8" "urandom 1 9" "tty 5 0"; do
    set -- $node
    mknod -m 666 "$root/dev/$1" c "$2" "$3"
done
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
mkdir "$root/dev/pts" "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
ln -s pts/ptmx "$root/dev/ptmx"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
mount -t tmpfs -o mode=1777,size=8g tmp "$root/tmp"
cd "$root"
mkdir -p .host
pivot_root . .host
umount -l /.host
rmdir /.host
exec runuser -l "$user" -c "umask 077; $command"
'

# in_root ROOT USER COMMAND: COMMAND in a login shell of USER inside ROOT, under umask 077. PID 1
# of its namespace is the shell above: when it ends, every process left inside ends with it, and
# it ends when unshare does, whose id the clean-up finds in DIR/.in-root.pid.
in_root() {
    unshare --mount --pid --fork --kill-child --propagation private -- sh -c "$ENTER_ROOT" sh "$@" &
    echo $! >"$dir/.in-root.pid"
    wait $!
}

# make play without a display: the game is built and started, and says in one line that it
# cannot open its window.
play_without_display() {
    root=$1
    user=$2
    home=$3
    status=0
    in_root "$root" "$user" "cd $home/nubelora && make play" >"$logs/play-output" 2>&1 || status=$?
    cat "$logs/play-output"
    if [ "$status" -ne 0 ] && tail -n 5 "$logs/play-output" | grep -q '^nubelora: cannot open the window: no display'; then
        echo "make play built the game, which found no display, as it should here"
        rm -f -- "$logs/play-output"
        return 0
    fi
    rm -f -- "$logs/play-output"
    echo "make play did not end on the game's no-display line (status $status)"
    return 1
}

one_run() {
    run=$1
    root=$dir/$run
    if [ "$run" = user ]; then
        user=$USER_NAME
        home=/home/$USER_NAME
    else
        user=root
        home=/root
    fi
    # A step that goes wrong here ends the run (the function runs where set -e does not hold).
    remove_root "$root" || return 1
    mkdir -p "$root" && tar -C "$root" -xf "$base_tar" || return 1
    # apt's record starts with the run: making the base system is a step of its own.
    rm -f -- "$root/var/log/apt/history.log"
    vary_the_machine "$root" || return 1
    [ "$run" = root ] || add_user "$root" || return 1
    cp -- "$clone_tar" "$root/.clone.tar" && chmod 644 "$root/.clone.tar" || return 1
    # The clone as the user's own umask makes it, owned by the user.
    in_root "$root" "$user" \
        "mkdir $home/nubelora && tar --no-same-owner --no-same-permissions -xf /.clone.tar -C $home/nubelora" ||
        return 1
    rm -f -- "$root/.clone.tar"
    run_ok=0
    timed "$run-play" "$logs/$run-play.log" play_without_display "$root" "$user" "$home" || run_ok=1
    timed "$run-test" "$logs/$run-test.log" in_root "$root" "$user" "cd $home/nubelora && make test" || run_ok=1
    # Each stage's own log stays with the run's, and apt's record of what it installed and when.
    cp -r -- "$root$home/nubelora/build-logs" "$logs/$run-build-logs" 2>/dev/null || true
    cp -- "$root/var/log/apt/history.log" "$logs/$run-apt-history.log" 2>/dev/null || true
    if [ "$run_ok" -eq 0 ]; then
        remove_root "$root"
    fi
}

# apt_seconds HISTORY: how long the installs took, from apt's own record of each run.
apt_seconds() {
    total=0
    while IFS= read -r line; do
        case "$line" in
            Start-Date:*) start=$(date -d "${line#Start-Date: }" +%s) ;;
            End-Date:*) total=$((total + $(date -d "${line#End-Date: }" +%s) - start)) ;;
        esac
    done <"$1"
    echo "$total"
}

rm -rf -- "$logs"
mkdir -p -- "$logs"
timed clone "$logs/clone.log" make_clone || true
if [ -s "$clone_tar" ]; then
    timed base-system "$logs/base-system.log" make_base || true
fi
if [ -s "$clone_tar" ] && [ -s "$base_tar" ]; then
    for run in "$@"; do
        one_run "$run" || record "$run-setup" 0 1
    done
fi

echo
echo "Every step of the fresh-machine test (the logs are in $logs/):"
printf '%s' "$results"
for run in "$@"; do
    [ -f "$logs/$run-test.log" ] || continue
    if [ -f "$logs/$run-apt-history.log" ]; then
        echo "as $run, apt installed for $(apt_seconds "$logs/$run-apt-history.log") s of the steps above"
    fi
    echo "make test as $run:"
    sed -n '/^Every stage of make test/,$p' "$logs/$run-test.log" | sed '1d; s/^/  /'
done
echo "$((passed + failed)) steps: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
