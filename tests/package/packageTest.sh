#!/bin/sh
# Builds the source and binary packages twice, as `make package` does, from two clones of the last
# commit at two paths, under umasks 022 and 077, the second a year and a fortnight later by its
# clock and across the date line: the packages must be the same bytes. Debian's checkers must find
# nothing to say: lintian (pedantic), blhc on the build log, piuparts (install, upgrade from the
# previous build, purge), appstreamcli and man. Then the game is unpacked into a scratch root and
# played as two users.
# Usage: packageTest.sh SOURCE_DIR. Needs root (it builds offline and plays as other users).
set -eu

SOURCE_DIR=$1
# The release the game, its manual page and its metainfo name: upstream.txt's latest.
UPSTREAM_RELEASE=$(sed -n 's/^Release: *\([^ ]*\) .*/\1/p' "$SOURCE_DIR/upstream.txt" | head -n 1)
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
# One package build takes about a minute on two processors; each of the two gets two jobs.
BUILD_TIMEOUT_S=900
BUILD_JOBS=2
# The second build's clock reads a year and a fortnight on, on the other side of the date line.
SECOND_TZ=Pacific/Kiritimati
SECOND_CLOCK=+380d
PIUPARTS_TIMEOUT_S=900
DISTRIBUTION=bookworm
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
CHANGELOG=usr/share/doc/nubelora/changelog.Debian.gz
ICON_SIZES='32 48 64 128'

# What lintian --pedantic -I may say, and why each is right for this package:
# initial-upload-closes-no-bugs: the first upload would close its ITP bug, which is filed when
#   the game is offered to Debian; its number then goes into debian/changelog.
ACCEPTED_LINTIAN_TAGS='initial-upload-closes-no-bugs'
# The package follows unstable's Policy (4.7: no Priority needed, Rules-Requires-Root no by
# default, watch files of version 5). A lintian older than that (bookworm's knows 4.6.2), which
# says so by newer-standards-version, asks for what the newer Policy dropped; its tags for that
# are accepted then, and only then. Unstable's lintian checks the package in package-roots-test.
OLDER_LINTIAN_TAGS='newer-standards-version recommended-field silent-on-rules-requiring-root
  missing-debian-watch-file-standard'

failures=0
tmp=''
xvfb_pid=''
game_pid=''
piuparts_pid=''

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
    if [ -n "$piuparts_pid" ]; then
        kill "$piuparts_pid" 2>/dev/null || true
        wait "$piuparts_pid" 2>/dev/null || true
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

# build_in PLACE UMASK CLOCK [VAR=VALUE...]: clones the source's last commit to PLACE and builds
# the packages there as `make package` does, into PLACE-out, under that umask, with the clock
# moved by CLOCK (faketime's offset; 0 for the real time).
build_in() {
    place=$1
    mask=$2
    clock=$3
    shift 3
    mkdir -p "$(dirname "$place")"
    git clone -q --no-hardlinks "$SOURCE_DIR" "$place" || return 1
    # Files keep their real times, or Python would not find its modules; timers run true.
    # Only the library the build finds for itself: not the one a test run may have put first.
    (cd "$place" && umask "$mask" && env -u LD_LIBRARY_PATH "$@" JOBS="$BUILD_JOBS" NO_FAKE_STAT=1 \
        FAKETIME_DONT_FAKE_MONOTONIC=1 timeout "$BUILD_TIMEOUT_S" faketime -f "$clock" \
        ./tools/package.sh build "$place-out") >"$place.log" 2>&1
}

# The two builds run side by side: the slower one sets the test's pace, not their sum.
build_packages() {
    first=$tmp/one/nubelora
    second=$tmp/a/second/place/further/down/nubelora
    started=$(date +%s)
    build_in "$first" 022 +0 TZ=UTC &
    first_pid=$!
    build_in "$second" 077 "$SECOND_CLOCK" TZ="$SECOND_TZ" &
    second_pid=$!
    first_status=0
    wait "$first_pid" || first_status=$?
    second_status=0
    wait "$second_pid" || second_status=$?
    for status_and_place in "$first_status $first" "$second_status $second"; do
        set -- $status_and_place
        if [ "$1" -ne 0 ]; then
            tail -n 60 "$2.log" >&2
            give_up "the package build in $2 failed ($1)"
        fi
    done
    echo "two package builds side by side: $(($(date +%s) - started)) s"
    out=$first-out
    set -- "$out"/nubelora_*.deb
    [ -f "$1" ] || give_up "the build made no nubelora_*.deb"
    deb=$1
    changes=$(ls "$out"/nubelora_*.changes)
    build_log=$(ls "$out"/nubelora_*.build)
    for made in "$out"/nubelora-dbgsym_*.deb "$out"/nubelora_*.dsc "$out"/nubelora_*.orig.tar.xz \
        "$out"/nubelora_*.debian.tar.xz; do
        [ -f "$made" ] || fail "the build made no $made"
    done
    echo "package: ${deb##*/}, $(stat -c %s "$deb") bytes"
}

# Everything but the records of the build itself (its log, .buildinfo and the .changes naming
# it), which say where, when and under what umask it ran.
check_reproducible() {
    (cd "$first-out" && ls | grep -v -e '\.build$' -e '\.buildinfo$' -e '\.changes$') >"$tmp/made-one"
    (cd "$second-out" && ls | grep -v -e '\.build$' -e '\.buildinfo$' -e '\.changes$') >"$tmp/made-two"
    diff -u "$tmp/made-one" "$tmp/made-two" >&2 || fail "the two builds made other files"
    while read -r name; do
        if ! diffoscope --no-progress --text - "$first-out/$name" "$second-out/$name" \
            >"$tmp/diffoscope.out" 2>&1; then
            head -n 80 "$tmp/diffoscope.out" >&2
            fail "$name differs between the two builds"
        fi
    done <"$tmp/made-one"
    echo "the two builds: $(wc -l <"$tmp/made-one") files, compared by diffoscope"
}

# The build log as Debian's buildds keep it; PIE is GCC's own default here, BIND_NOW is asked for.
check_build_log() {
    if ! blhc --bindnow "$build_log" >"$tmp/blhc.out" 2>&1 || [ -s "$tmp/blhc.out" ]; then
        head -n 20 "$tmp/blhc.out" >&2
        fail "blhc finds the hardening flags missing from the build log"
    fi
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
    upstream_version=${version%-*}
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

# What Debian's archive checks, at lintian's most talkative: the .changes brings the .dsc and
# every .deb with it. Only the accepted tags may appear, and nothing may be overridden.
check_lintian() {
    lintian --pedantic -I --show-overrides "$changes" >"$tmp/lintian.out" 2>"$tmp/lintian.err" || true
    grep -v 'running with root privileges is not recommended' "$tmp/lintian.err" >"$tmp/lintian.errors" || true
    if [ -s "$tmp/lintian.errors" ]; then
        cat "$tmp/lintian.errors" >&2
        fail "lintian could not check the packages"
    fi
    accepted=$(echo $ACCEPTED_LINTIAN_TAGS)
    if grep -q ': newer-standards-version ' "$tmp/lintian.out"; then
        accepted="$accepted $(echo $OLDER_LINTIAN_TAGS)"
    fi
    # Each line reads "S: package[ type]: tag [where]"; O: is an override, never accepted.
    while read -r line; do
        tag=$(echo "$line" | sed -n 's/^[EWIPX]: [^:]*: \([^ ]*\).*/\1/p')
        case " $accepted " in
            *" $tag "*) [ -n "$tag" ] && continue ;;
        esac
        fail "lintian: $line"
    done <"$tmp/lintian.out"
}

# piuparts in a fresh chroot from the configured mirror: install and purge, and install the
# previous build, upgrade to this one and purge. Until a release is published, the previous build
# is this package's files under a lower version, offered by a local repository. Runs beside the
# checks that follow; a chroot that cannot be set up is a skip, said with its reason.
mirror() {
    for sources in /etc/apt/sources.list /etc/apt/sources.list.d/*; do
        [ -f "$sources" ] || continue
        sed -n -e 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) '"$DISTRIBUTION"' .*/\2/p' \
            -e 's/^URIs: *//p' "$sources"
    done | grep -m 1 '/debian/\{0,1\}$'
}

start_piuparts() {
    previous=$tmp/previous
    mkdir -p "$previous/unpacked"
    dpkg-deb -R "$deb" "$previous/unpacked"
    sed -i "s/^Version: .*/Version: ${version}~previous/" "$previous/unpacked/DEBIAN/control"
    dpkg-deb --root-owner-group -b "$previous/unpacked" "$previous/nubelora_${version}~previous.deb" >/dev/null
    rm -rf "$previous/unpacked"
    (cd "$previous" && dpkg-scanpackages . /dev/null >Packages 2>/dev/null)
    chmod -R a+rX "$previous"
    mirror_url=$(mirror) || mirror_url=''
    if [ -z "$mirror_url" ]; then
        piuparts_skip="no $DISTRIBUTION mirror in /etc/apt/sources.list*"
        return
    fi
    piuparts_skip=''
    timeout "$PIUPARTS_TIMEOUT_S" piuparts -d "$DISTRIBUTION" -m "$mirror_url" \
        --bindmount="$previous" --extra-repo="deb [trusted=yes] file://$previous ./" \
        -l "$tmp/piuparts.log" "$deb" >/dev/null 2>&1 &
    piuparts_pid=$!
    piuparts_started=$(date +%s)
}

check_piuparts() {
    if [ -n "$piuparts_skip" ]; then
        echo "piuparts skipped: $piuparts_skip"
        return
    fi
    status=0
    wait "$piuparts_pid" || status=$?
    piuparts_pid=''
    if [ "$status" -ne 0 ] && ! grep -q "Command ok: \['debootstrap'" "$tmp/piuparts.log"; then
        # Not even the chroot came up: the mirror or debootstrap, not the package.
        echo "piuparts skipped: it could not set up a $DISTRIBUTION chroot from $mirror_url:" \
            "$(grep -m 1 -E 'ERROR|FAIL' "$tmp/piuparts.log" || tail -n 1 "$tmp/piuparts.log")"
        return
    fi
    if [ "$status" -ne 0 ]; then
        grep -E 'ERROR|FAIL' "$tmp/piuparts.log" | head -n 40 >&2
        fail "piuparts ended with $status"
        return
    fi
    grep -qF "Unpacking nubelora ($version) over (${version}~previous)" "$tmp/piuparts.log" ||
        fail "piuparts did not upgrade from the previous build"
    echo "piuparts: install, upgrade from the previous build and purge passed in" \
        "$(($(date +%s) - piuparts_started)) s"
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
    [ "$release" = "$UPSTREAM_RELEASE" ] ||
        fail "the metainfo's latest release is $release, upstream.txt's $UPSTREAM_RELEASE"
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
    zcat "$page" | grep -q "^\.TH NUBELORA 6 .*\"Nubelora $UPSTREAM_RELEASE\"" ||
        fail "the manual page is not that of release $UPSTREAM_RELEASE"
    zcat "$root/$CHANGELOG" | head -n 1 | grep -q "^nubelora ($version) " ||
        fail "the changelog's latest entry is not version $version"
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

files_in_scratch() {
    find "$tmp" -path "$tmp/answer.*" -prune -o -print | sort | md5sum
}

# answers NAME RESULT ARG...: without HOME or any other variable, the launcher answers the command
# line with that result, its text on one stream, and makes nothing.
answers() {
    name=$1
    want=$2
    shift 2
    before=$(files_in_scratch)
    status=0
    (cd "$tmp" && timeout "$REFUSAL_TIMEOUT_S" setpriv --reuid="$PLAYER_ONE" --regid="$PLAYER_ONE" \
        --clear-groups env -i PATH=/usr/bin:/bin "$root/usr/games/nubelora" "$@") \
        >"$tmp/answer.out" 2>"$tmp/answer.err" || status=$?
    [ "$status" -eq "$want" ] || { cat "$tmp/answer.err" >&2; fail "$name: result $status, not $want"; }
    [ "$(files_in_scratch)" = "$before" ] ||
        fail "$name: the launcher made files"
}

check_answers() {
    answers "--help" 0 --help
    grep -q '^Usage: nubelora' "$tmp/answer.out" || fail "--help printed no usage"
    answers "--version" 0 --mute --version
    grep -qx "nubelora $UPSTREAM_RELEASE" "$tmp/answer.out" || fail "--version printed $(cat "$tmp/answer.out")"
    answers "an unknown option" 2 --bogus
    [ ! -s "$tmp/answer.out" ] && grep -q '^Usage: nubelora' "$tmp/answer.err" ||
        fail "an unknown option was not answered with the usage on stderr"
}

check_refusals() {
    printf 'not a directory\n' >"$tmp/plain-file"
    locked=$tmp/locked-data/.local/share/nubelora/data
    # Root's, for the player to read and not to write, whatever the tester's umask.
    (
        umask 022
        mkdir -p "$tmp/locked-home" "$locked"
        for asset in "$assets"/*; do
            ln -s "$asset" "$locked/${asset##*/}"
        done
        : >"$locked/high_score.txt"
    )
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
build_packages
check_control
start_piuparts
check_reproducible
check_build_log
check_contents
unpack
check_lintian
check_appstream
check_manual_and_changelog
check_refusals
check_answers
start_xvfb
check_first_player
check_second_player
check_piuparts

if [ "$failures" -ne 0 ]; then
    echo "$failures package checks failed" >&2
    exit 1
fi
echo "the packages build the same twice, Debian's checkers accept them, and the game keeps each player's scores apart"
