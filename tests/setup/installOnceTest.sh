#!/bin/sh
# Installs started side by side, as `make -j test` starts them, install each missing package once.
# installOnceTest.sh SOURCE_DIR SCRATCH_DIR. A stand-in apt-get records what it is asked for and
# takes a while to install it; a stand-in dpkg-query reports only what it installed. The machine's
# own packages are never touched.
set -eu

source_dir=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/bin"
: >"$scratch/installed"

# Nothing is installed until the stand-in apt-get has installed it.
cat >"$scratch/bin/dpkg-query" <<EOF
#!/bin/sh
for package; do :; done
grep -qx "\$package" "$scratch/installed" || exit 1
printf 'install ok installed'
EOF
# Long enough for a second run that did not wait its turn to find the same packages missing.
cat >"$scratch/bin/apt-get" <<EOF
#!/bin/sh
[ "\$1" = install ] || exit 0
shift
sleep 1
# A set may name a package another set names too: one call asks for it once.
for word; do
  case "\$word" in -*|DPkg::*) ;; *) echo "\$word" ;; esac
done | sort -u >"$scratch/call.\$\$"
cat "$scratch/call.\$\$" >>"$scratch/asked"
cat "$scratch/call.\$\$" >>"$scratch/installed"
EOF
# The installer calls apt-get itself only as root.
printf '#!/bin/sh\necho 0\n' >"$scratch/bin/id"
chmod +x "$scratch/bin/dpkg-query" "$scratch/bin/apt-get" "$scratch/bin/id"

installer="$source_dir/tools/install-deps.sh"
for set in test web test; do
  PATH="$scratch/bin:$PATH" "$installer" "$set" >>"$scratch/said" 2>&1 &
done
wait

failures=0
twice=$(sort "$scratch/asked" | uniq -d)
if [ -n "$twice" ]; then
  echo "FAIL: installed more than once:" $twice
  failures=1
fi
for package in $("$installer" --list test); do
  grep -qx "$package" "$scratch/installed" || { echo "FAIL: $package was never installed"; failures=1; }
done
echo "$(wc -l <"$scratch/asked") packages installed by three runs at once"
exit "$failures"
