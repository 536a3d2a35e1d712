#!/bin/sh
# debian/'s copies of the home page and the contact say what upstream.txt says: identityTest.sh SOURCE_DIR.
# Debian's files cannot read upstream.txt, so a change there names each copy still to change.
set -eu
cd "$1"
# An upstream tarball has no debian/: nothing to compare.
SKIPPED=77
[ -d debian ] || { echo "SKIP: no debian/ beside upstream.txt"; exit "$SKIPPED"; }

field() { # field FILE NAME: the value of the first "NAME: value" line of FILE
    sed -n "s/^$2: *//p" "$1" | head -n 1 | sed 's/ *$//'
}

homepage=$(field upstream.txt Homepage)
homepage=${homepage%/}/
contact=$(field upstream.txt Contact)
repository=$(field upstream.txt Repository)
bugs=$(field upstream.txt Bug-Database)
wrong=0
expect() { # expect FILE FIELD WANTED
    got=$(field "$1" "$2")
    if [ "$got" != "$3" ] && [ "$got/" != "$3" ]; then
        echo "$1: $2 is '$got'; upstream.txt says '$3'" >&2
        wrong=1
    fi
}
expect debian/control Homepage "$homepage"
expect debian/copyright Source "$homepage"
expect debian/copyright Upstream-Contact "$contact"
expect debian/upstream/metadata Contact "$contact"
expect debian/upstream/metadata Repository "$repository"
expect debian/upstream/metadata Bug-Database "$bugs"
expect debian/watch Source "${homepage}releases/"
[ "$wrong" -eq 0 ] || exit 1
echo "identityTest: debian/ names the home page $homepage and the contact $contact, as upstream.txt does"
