#!/usr/bin/env bash
# Builds the Debian package with Debian's own tools in a clean tree: the source tarball
# unpacked under OUTDIR, built there by dpkg-buildpackage, dated by the commit
# (SOURCE_DATE_EPOCH), so that two builds of one commit are the same bytes. Leaves
# OUTDIR/quillenmarsh_VERSION_ARCH.deb. Only builds: the build's packages must be there
# (scripts/install-deps.sh release).
# Usage: scripts/build-deb.sh OUTDIR
set -euo pipefail
out="$(mkdir -p "${1:?usage: build-deb.sh OUTDIR}" && cd "$1" && pwd)"
cd "$(dirname "$0")/.."
version="$(scripts/version.sh)"
tarball="$(scripts/dist.sh "$out")"
rm -rf "$out/src"
mkdir "$out/src"
tar -xzf "$tarball" -C "$out/src"
tree="$out/src/quillenmarsh-$version"
(
  cd "$tree"
  SOURCE_DATE_EPOCH="$(cat .source-date-epoch)"
  export SOURCE_DATE_EPOCH
  dpkg-buildpackage --build=binary --no-sign -j"${JOBS:-4}"
)
arch="$(dpkg-architecture -qDEB_HOST_ARCH)"
cp "$out/src/quillenmarsh_${version}_${arch}.deb" "$out/"
echo "$out/quillenmarsh_${version}_${arch}.deb"
