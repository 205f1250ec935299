#!/usr/bin/env bash
# What a release must be before it is handed on, checked from its source tarball as a
# packager and a player would meet it (`make release-check`; it takes some minutes):
#  - the Debian package, built twice in clean trees in different folders at different
#    times (and time zones, locales and umasks), is the same bytes both times (diffoscope says why when not), lintian finds no
#    error and no warning in it, and it holds exactly the files of Debian's games layout;
#  - its files unpacked into a scratch root, and `make install` into a PREFIX, into a
#    DESTDIR and in a games layout, each give the right tree, from which both programs
#    run with the tree's own data folder (the runner plays a game on it, the window opens
#    on its title picture);
#  - the page's zip (`make dist-web`), built in the same two trees, is the same bytes;
#  - in Chromium the page is installable, plays a level-5 game offline and keeps its
#    record, and a newer version's bundle at the same address replaces the cached one
#    and keeps the record (tests/web/offline_test.mjs).
# Its files are kept in build-release-check/.
set -euo pipefail
cd "$(dirname "$0")/.."
top="$(pwd)"
version="$(scripts/version.sh)"
arch="$(dpkg-architecture -qDEB_HOST_ARCH)"
work="$top/build-release-check"
rm -rf "$work"
mkdir -p "$work"
failed=0
fail() { echo "release-check: $*" >&2; failed=1; }
same() {  # same WHAT FIRST SECOND: byte for byte, or diffoscope's account of why not
  if cmp -s "$2" "$3"; then
    echo "release-check: $1 is the same bytes in both builds ($(sha256sum <"$2" | cut -c1-16))"
  else
    fail "$1 differs between the two builds; diffoscope's account is in $work/$1.diffoscope"
    diffoscope --text "$work/$1.diffoscope" "$2" "$3" >/dev/null || true
  fi
}

# Two builds of the package, the second in a folder of another name and depth.
first="$work/a"
second="$work/builds/the-second"
scripts/build-deb.sh "$first" >"$work/deb-first.log" 2>&1 || { tail -30 "$work/deb-first.log"; exit 1; }
# The second in another time zone and locale, with another umask: none of them may show.
elsewhere=(env TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 LANG=C.UTF-8)
(umask 0002 && "${elsewhere[@]}" scripts/build-deb.sh "$second") >"$work/deb-second.log" 2>&1 ||
  { tail -30 "$work/deb-second.log"; exit 1; }
deb="quillenmarsh_${version}_${arch}.deb"
same "$deb" "$first/$deb" "$second/$deb"

# No error and no warning; what is overridden is in debian/quillenmarsh.lintian-overrides.
if ! lintian --fail-on error,warning --pedantic --show-overrides "$first/$deb" >"$work/lintian.log" 2>&1; then
  fail "lintian: $(cat "$work/lintian.log")"
fi
grep -v '^running with root' "$work/lintian.log" || true

# The package's own files, from dpkg -c, as its scratch root holds them.
tree="$first/src/quillenmarsh-$version"
reference="$tree/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)/quillenmarsh-headless"
dpkg -c "$first/$deb" >"$work/dpkg-c.txt"
dpkg -x "$first/$deb" "$work/deb-root"
listed="$(awk '$1 !~ /^d/ {print substr($6, 2)}' "$work/dpkg-c.txt" | sort)"
unpacked="$(cd "$work/deb-root" && find . ! -type d | cut -c2- | sort)"
[ "$listed" = "$unpacked" ] || fail "dpkg -c and the unpacked package do not agree"
python3 scripts/check-install-tree.py "$work/deb-root" --prefix /usr --bindir games \
  --datadir share/games --version "$version" --reference-runner "$reference" --debian || failed=1
# The window game of each tree opens on the title picture the build tree's runner shows.
mkdir "$work/reference"
"$reference" --dir "$work/reference" --shot "1.0:$work/title.png" --until 1.5 >/dev/null ||
  [ $? -eq 124 ] || fail "the reference runner did not run"
scripts/check-installed-window.sh "$work/deb-root/usr/games/quillenmarsh" "$work/title.png" ||
  failed=1

# make install from the tarball's tree: a PREFIX, a DESTDIR, a games layout.
install() {  # install NAME ROOT PREFIX [make variables...]
  local name="$1" root="$2" prefix="$3"
  shift 3
  make -C "$tree" install PREFIX="$prefix" JOBS="${JOBS:-4}" "$@" >"$work/install-$name.log" 2>&1 ||
    { tail -20 "$work/install-$name.log"; fail "make install ($name) failed"; return; }
  local bindir=bin datadir=share
  for variable in "$@"; do
    case "$variable" in BINDIR=*) bindir="${variable#*=}" ;; DATADIR=*) datadir="${variable#*=}" ;; esac
  done
  python3 scripts/check-install-tree.py "$root" --prefix "$prefix" --bindir "$bindir" \
    --datadir "$datadir" --version "$version" --reference-runner "$reference" || failed=1
  scripts/check-installed-window.sh "$root/${prefix#/}/$bindir/quillenmarsh" "$work/title.png" ||
    failed=1
}
install prefix / "$work/prefix/quillenmarsh"
install destdir "$work/destdir" /opt/quillenmarsh DESTDIR="$work/destdir"
install games "$work/games" /usr BINDIR=games DATADIR=share/games DESTDIR="$work/games"

# The page's zip from both trees.
zip="quillenmarsh-web-$version.zip"
make -C "$first/src/quillenmarsh-$version" dist-web JOBS="${JOBS:-4}" \
  >"$work/dist-web-first.log" 2>&1 || { tail -20 "$work/dist-web-first.log"; fail "make dist-web failed"; }
(umask 0002 && "${elsewhere[@]}" make -C "$second/src/quillenmarsh-$version" dist-web \
  JOBS="${JOBS:-4}") >"$work/dist-web-second.log" 2>&1 ||
  { tail -20 "$work/dist-web-second.log"; fail "make dist-web failed"; }
same "$zip" "$first/src/quillenmarsh-$version/build-dist-web/$zip" \
  "$second/src/quillenmarsh-$version/build-dist-web/$zip"

# A newer version of the page, the same tree under another version number.
newer="$work/newer"
mkdir "$newer"
(cd "$tree" && tar --exclude='./build*' --exclude='./obj-*' --exclude=./debian/quillenmarsh \
  --exclude=./debian/.debhelper -cf - .) | tar -xf - -C "$newer"
sed -i "s/^project(quillenmarsh VERSION $version /project(quillenmarsh VERSION $version.1 /" \
  "$newer/CMakeLists.txt"
make -C "$newer" web JOBS="${JOBS:-4}" >"$work/newer-web.log" 2>&1 ||
  { tail -20 "$work/newer-web.log"; fail "the newer version's page did not build"; }
node tests/web/offline_test.mjs --web "$first/src/quillenmarsh-$version/build-dist-web/web" \
  --update "$newer/build-web" || fail "the offline test failed"

if [ "$failed" -ne 0 ]; then
  echo "release-check: FAILED (its files are in $work)" >&2
  exit 1
fi
echo "release-check: all passed"
