#!/bin/sh
# Builds the DEB, checks what it ships, unpacks it into a scratch root and plays it as two users.
# Debian's own checkers must find nothing to say about it: lintian, appstreamcli and man.
# Usage: packageTest.sh BUILD_DIR SOURCE_DIR. Needs root (it plays as other users).
set -eu

BUILD_DIR=$1
SOURCE_DIR=$2
EXPECTED_CONTENTS=$SOURCE_DIR/tests/package/expectedContents.txt
SCREENSHOT_DIR=$SOURCE_DIR/docs/screenshots

SKIPPED=77
PLAYER_ONE=65534
PLAYER_TWO=65533
# Away from the displays the end-to-end harness takes (90 up to about 600).
FIRST_DISPLAY=700
LAST_DISPLAY=799
XVFB_START_TENTHS=100
WINDOW_TIMEOUT_S=30
GAME_TIMEOUT_S=60
REFUSAL_TIMEOUT_S=15
READ_ONLY_RUN_S=8
# cpack builds whatever is not built yet before it packs.
CPACK_TIMEOUT_S=300
SETTLE_S=0.7
# Inside the hot area of the menu's EXIT button (x 206..434, y 301..409).
EXIT_X=320
EXIT_Y=355
SEEDED_TABLE='ACE#300'
SDL_LIBRARIES='libsdl1.2debian libsdl-image1.2 libsdl-mixer1.2 libsdl-ttf2.0-0'
FONT_PACKAGE=fonts-comic-neue
FONT_DIR=/usr/share/fonts
INSTALLED_DATA=usr/share/games/nubelora/data
MAN_PAGE=usr/share/man/man6/nubelora.6.gz
CHANGELOG=usr/share/doc/nubelora/changelog.gz
ICON_SIZES='32 48 64 128'

failures=0
tmp=''
xvfb_pid=''
game_pid=''

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

give_up() {
    echo "FAIL: $*" >&2
    exit 1
}

cleanup() {
    if [ -n "$game_pid" ]; then
        kill "$game_pid" 2>/dev/null || true
        wait "$game_pid" 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    if [ -n "$tmp" ]; then
        rm -rf -- "$tmp"
    fi
}

make_scratch() {
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/nubelora-package.XXXXXX")
    # The players must reach the unpacked game and their homes below it.
    chmod 755 "$tmp"
}

build_package() {
    (cd "$BUILD_DIR" && timeout "$CPACK_TIMEOUT_S" cpack -G DEB -B "$tmp/package" >"$tmp/cpack.log" 2>&1) ||
        { cat "$tmp/cpack.log" >&2; give_up "cpack could not build the package"; }
    set -- "$tmp"/package/nubelora_*.deb
    [ -f "$1" ] || give_up "cpack made no nubelora_*.deb"
    deb=$1
    echo "package: ${deb##*/}, $(stat -c %s "$deb") bytes"
}

check_contents() {
    grep -v '^#' "$EXPECTED_CONTENTS" | sort >"$tmp/expected"
    dpkg-deb --fsys-tarfile "$deb" | tar -t | sort >"$tmp/shipped"
    if ! diff -u "$tmp/expected" "$tmp/shipped" >"$tmp/contents.diff"; then
        cat "$tmp/contents.diff" >&2
        fail "the package holds other paths than the expected ones (- expected, + shipped)"
    fi
    if dpkg-deb --fsys-tarfile "$deb" | tar -tv --numeric-owner | awk '$2 != "0/0"' | grep -q .; then
        fail "the package holds paths not owned by root"
    fi
}

check_control() {
    depends=$(dpkg-deb -f "$deb" Depends)
    for package in $SDL_LIBRARIES $FONT_PACKAGE; do
        case ", $depends," in
            *", $package "* | *", $package,"*) ;;
            *) fail "Depends lacks $package: $depends" ;;
        esac
    done
    [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in section games"
    version=$(dpkg-deb -f "$deb" Version)
}

unpack() {
    dpkg-deb -x "$deb" "$tmp/root"
    root=$(readlink -f "$tmp/root")
    assets=$root/$INSTALLED_DATA
    desktop-file-validate "$root/usr/share/applications/nubelora.desktop" ||
        fail "the desktop entry does not validate"
    grep -qx 'Categories=Game;ArcadeGame;' "$root/usr/share/applications/nubelora.desktop" ||
        fail "the desktop entry is not in Game;ArcadeGame;"
    for size in $ICON_SIZES; do
        file "$root/usr/share/icons/hicolor/${size}x$size/apps/nubelora.png" |
            grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
            fail "the theme's $size pixel icon is no $size x $size PNG with see-through parts"
    done
    check_font_link
}

# The link is relative, so it holds in any root; in the real one it must reach the file that
# the font package installs. The scratch root gets the system's fonts, as if that package were
# installed there too.
check_font_link() {
    target=$(readlink "$assets/Funny Pages.ttf")
    case "$target" in
        /*) fail "the font link is absolute: $target" ;;
    esac
    installed=$(realpath -m "/$INSTALLED_DATA/$target")
    dpkg -S "$installed" 2>/dev/null | grep -q "^$FONT_PACKAGE: " ||
        fail "the font link leads to $installed, which $FONT_PACKAGE does not install"
    mkdir -p "$root/usr/share"
    ln -s "$FONT_DIR" "$root$FONT_DIR"
    [ -e "$assets/Funny Pages.ttf" ] || fail "the font link does not reach Debian's font"
}

# What Debian's archive checks: lintian finds no error or warning (and nothing is overridden).
check_lintian() {
    status=0
    lintian --fail-on error,warning --show-overrides "$deb" >"$tmp/lintian.out" 2>"$tmp/lintian.err" ||
        status=$?
    if [ "$status" -ne 0 ] || grep -Eq '^[EWO]: ' "$tmp/lintian.out"; then
        cat "$tmp/lintian.out" "$tmp/lintian.err" >&2
        fail "lintian ended with $status and has something to say about the package"
    fi
}

# What software centres read: the metainfo and the desktop entry it launches, and the screenshots
# it names, which are the ones in the source tree at the size it gives.
check_appstream() {
    if ! appstreamcli validate-tree --no-net "$root" >"$tmp/appstream.out" 2>&1 ||
        grep -Eq '^ *[EW]: ' "$tmp/appstream.out"; then
        cat "$tmp/appstream.out" >&2
        fail "appstreamcli does not accept the metainfo"
    fi
    set -- "$root"/usr/share/metainfo/*.metainfo.xml
    [ -f "$1" ] || { fail "the package has no metainfo"; return; }
    grep -o '<image[^>]*>[^<]*</image>' "$1" >"$tmp/screenshots" || fail "the metainfo shows no screenshots"
    while read -r image; do
        name=${image%</image>}
        name=${name##*/}
        size=$(echo "$image" | sed -n 's/.*width="\([0-9]*\)" height="\([0-9]*\)".*/\1 x \2/p')
        file "$SCREENSHOT_DIR/$name" 2>/dev/null | grep -q "PNG image data, $size," ||
            fail "the metainfo's screenshot $name ($size) is not in docs/screenshots at that size"
    done <"$tmp/screenshots"
    release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$1" | head -n 1)
    [ "$release" = "$version" ] || fail "the metainfo's latest release is $release, the package $version"
}

# The manual page renders without a word from groff, and every document names the same release.
check_manual_and_changelog() {
    page=$root/$MAN_PAGE
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" \
        >"$tmp/man.out" 2>"$tmp/man.err" || fail "man cannot render the manual page"
    if [ -s "$tmp/man.err" ] || [ ! -s "$tmp/man.out" ]; then
        cat "$tmp/man.err" >&2
        fail "the manual page renders with warnings or not at all"
    fi
    zcat "$page" | grep -q "^\.TH NUBELORA 6 .*\"Nubelora $version\"" ||
        fail "the manual page is not that of release $version"
    zcat "$root/$CHANGELOG" | head -n 1 | grep -q "^nubelora ($version) " ||
        fail "the changelog's latest entry is not release $version"
}

start_xvfb() {
    n=$FIRST_DISPLAY
    while [ "$n" -le "$LAST_DISPLAY" ]; do
        if [ ! -e "/tmp/.X$n-lock" ]; then
            Xvfb ":$n" -screen 0 640x480x24 -noreset -nolisten tcp >/dev/null 2>&1 &
            xvfb_pid=$!
            tenths=0
            while kill -0 "$xvfb_pid" 2>/dev/null && [ ! -S "/tmp/.X11-unix/X$n" ] &&
                [ "$tenths" -lt "$XVFB_START_TENTHS" ]; do
                sleep 0.1
                tenths=$((tenths + 1))
            done
            if kill -0 "$xvfb_pid" 2>/dev/null && [ -S "/tmp/.X11-unix/X$n" ]; then
                display=:$n
                return 0
            fi
            # Another server took the display between the look and the start.
            kill "$xvfb_pid" 2>/dev/null || true
            wait "$xvfb_pid" 2>/dev/null || true
            xvfb_pid=''
        fi
        n=$((n + 1))
    done
    give_up "no free X display between :$FIRST_DISPLAY and :$LAST_DISPLAY"
}

make_home() {
    mkdir "$tmp/$2"
    chown "$1:$1" "$tmp/$2"
    echo "$tmp/$2"
}

# as_player UID HOME [VAR=VALUE...]: runs the installed launcher as that user, from HOME, with a
# clean environment; a game that does not end in time is killed.
as_player() {
    uid=$1
    home=$2
    shift 2
    cd "$home"
    exec timeout --kill-after=5 "$GAME_TIMEOUT_S" setpriv --reuid="$uid" --regid="$uid" --clear-groups \
        env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$display" SDL_AUDIODRIVER=dummy "$@" \
        "$root/usr/games/nubelora"
}

inode() {
    stat -c %i "$1" 2>/dev/null || echo none
}

# play UID HOME TABLE [VAR=VALUE...]: starts the game, waits for its window and leaves it by EXIT.
play() {
    uid=$1
    home=$2
    table=$3
    shift 3
    (as_player "$uid" "$home" "$@") >"$tmp/game.out" 2>"$tmp/game.err" &
    game_pid=$!
    if ! DISPLAY=$display timeout "$WINDOW_TIMEOUT_S" \
        xdotool search --sync --onlyvisible --name '^Nubelora$' >/dev/null 2>&1; then
        cat "$tmp/game.err" >&2
        give_up "the game's window did not appear for user $uid"
    fi
    before=$(inode "$table")
    sleep "$SETTLE_S"
    DISPLAY=$display xdotool mousemove "$EXIT_X" "$EXIT_Y"
    sleep "$SETTLE_S"
    DISPLAY=$display xdotool click 1
    end_game "$uid"
    [ "$(inode "$table")" != "$before" ] || fail "the game did not save the table of user $uid"
}

end_game() {
    status=0
    wait "$game_pid" || status=$?
    game_pid=''
    [ "$status" -eq 0 ] || { cat "$tmp/game.err" >&2; fail "user $1's game ended with $status"; }
}

# check_player_dir UID DATA [OWN_FILE...]: data/ holds links to every installed asset, the
# player's own table (which is its own lock), and nothing else.
check_player_dir() {
    uid=$1
    data=$2
    shift 2
    [ -f "$data/high_score.txt" ] && [ ! -L "$data/high_score.txt" ] ||
        { fail "no high-score file of user $uid in $data"; return; }
    [ "$(stat -c %u "$data/high_score.txt")" = "$uid" ] || fail "the table in $data is not user $uid's"
    { ls -A "$assets"; printf 'high_score.txt\n'; for own in "$@"; do echo "$own"; done; } |
        sort >"$tmp/wanted"
    ls -A "$data" | sort >"$tmp/found"
    diff -u "$tmp/wanted" "$tmp/found" >&2 || fail "$data does not hold what it should"
    for asset in "$assets"/*; do
        link=$data/${asset##*/}
        [ -L "$link" ] && [ "$(readlink "$link")" = "$asset" ] || fail "$link does not link to $asset"
    done
}

# refuses NAME [VAR=VALUE...]: the launcher must stop with one line on stderr and result 1.
refuses() {
    name=$1
    shift
    status=0
    (cd "$tmp" && timeout "$REFUSAL_TIMEOUT_S" setpriv --reuid="$PLAYER_ONE" --regid="$PLAYER_ONE" \
        --clear-groups env -i PATH=/usr/bin:/bin SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@" \
        "$root/usr/games/nubelora") >/dev/null 2>"$tmp/refusal.err" || status=$?
    lines=$(wc -l <"$tmp/refusal.err")
    if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -q '^nubelora: ' "$tmp/refusal.err"; then
        cat "$tmp/refusal.err" >&2
        fail "$name: result $status with $lines lines on stderr, not 1 with one line"
    fi
}

# A home for the first player played twice: the second run finds stale links and its own files.
check_first_player() {
    home1=$(make_home "$PLAYER_ONE" home-one)
    data1=$home1/.local/share/nubelora/data
    play "$PLAYER_ONE" "$home1" "$data1/high_score.txt"
    check_player_dir "$PLAYER_ONE" "$data1"

    printf '%s\n' "$SEEDED_TABLE" >"$data1/high_score.txt"
    printf 'mine\n' >"$data1/notes.txt"
    ln -s "$assets/retired.png" "$data1/retired.png"
    ln -sfn /nowhere/coin.png "$data1/coin.png"
    chown -h "$PLAYER_ONE:$PLAYER_ONE" "$data1/high_score.txt" "$data1/notes.txt" \
        "$data1/retired.png" "$data1/coin.png"
    # A relative XDG_DATA_HOME is no data home at all.
    play "$PLAYER_ONE" "$home1" "$data1/high_score.txt" XDG_DATA_HOME=relative
    [ "$(cat "$data1/high_score.txt")" = "$SEEDED_TABLE" ] || fail "the second run lost the table"
    [ ! -e "$home1/relative" ] || fail "the launcher took a relative XDG_DATA_HOME"
    check_player_dir "$PLAYER_ONE" "$data1" notes.txt
}

check_second_player() {
    home2=$(make_home "$PLAYER_TWO" home-two)
    data2=$home2/xdg/nubelora/data
    play "$PLAYER_TWO" "$home2" "$data2/high_score.txt" XDG_DATA_HOME="$home2/xdg"
    check_player_dir "$PLAYER_TWO" "$data2"
    [ ! -e "$home2/.local" ] || fail "the launcher ignored an absolute XDG_DATA_HOME"
    [ "$(cat "$data1/high_score.txt")" = "$SEEDED_TABLE" ] ||
        fail "the second user's game changed the first user's table"
}

# A data/ the player may not write, with every link and a table in place: the game plays, says
# in one line that it cannot save, and ends normally when asked to.
plays_read_only() {
    status=0
    (cd "$tmp" && timeout -s TERM "$READ_ONLY_RUN_S" setpriv --reuid="$PLAYER_ONE" \
        --regid="$PLAYER_ONE" --clear-groups env -i PATH=/usr/bin:/bin HOME="$tmp/locked-data" \
        SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$root/usr/games/nubelora") \
        >/dev/null 2>"$tmp/read-only.err" || status=$?
    lines=$(wc -l <"$tmp/read-only.err")
    # 124: timeout's own result once it has sent SIGTERM, which the game takes as a quit.
    if [ "$status" -ne 124 ] || [ "$lines" -ne 1 ] || ! grep -q 'could not be saved' "$tmp/read-only.err"; then
        cat "$tmp/read-only.err" >&2
        fail "a read-only data directory: result $status with $lines lines on stderr, not a game that plays and says it cannot save"
    fi
    [ -z "$(cat "$locked/high_score.txt")" ] || fail "a read-only data directory's table changed"
}

check_refusals() {
    printf 'not a directory\n' >"$tmp/plain-file"
    locked=$tmp/locked-data/.local/share/nubelora/data
    mkdir -p "$tmp/locked-home" "$locked"
    for asset in "$assets"/*; do
        ln -s "$asset" "$locked/${asset##*/}"
    done
    : >"$locked/high_score.txt"
    plays_read_only
    refuses "no HOME"
    refuses "a relative HOME" HOME=home
    refuses "a missing HOME" HOME="$tmp/missing"
    refuses "a HOME through a file" HOME="$tmp/plain-file/home"
    refuses "an unwritable HOME" HOME="$tmp/locked-home"
    refuses "an XDG_DATA_HOME through a file" HOME="$tmp/locked-home" XDG_DATA_HOME="$tmp/plain-file/x"
}

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: the package test plays as other users and needs root"
    exit "$SKIPPED"
fi
trap cleanup EXIT
trap 'exit 130' INT TERM
make_scratch
build_package
check_contents
check_control
unpack
check_lintian
check_appstream
check_manual_and_changelog
check_refusals
start_xvfb
check_first_player
check_second_player

if [ "$failures" -ne 0 ]; then
    echo "$failures package checks failed" >&2
    exit 1
fi
echo "the package ships what it should, Debian's checkers accept it, and it keeps each player's scores apart"
