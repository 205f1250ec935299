#!/usr/bin/env bash
# Writes OUTDIR/quillenmarsh-web-VERSION.zip from a browser build: the whole static site
# (the files its site-files.txt names) in one folder, any web server can serve it. The
# entries are in name order and dated by the commit (SOURCE_DATE_EPOCH, else the tree's
# .source-date-epoch, else the last commit's date), so that two builds of one commit give
# the same bytes.
# Usage: scripts/dist-web.sh BUILD-WEB OUTDIR
set -euo pipefail
web="$(cd "${1:?usage: dist-web.sh BUILD-WEB OUTDIR}" && pwd)"
out="$(mkdir -p "${2:?usage: dist-web.sh BUILD-WEB OUTDIR}" && cd "$2" && pwd)"
cd "$(dirname "$0")/.."
version="$(scripts/version.sh)"
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if [ -f .source-date-epoch ]; then
    SOURCE_DATE_EPOCH="$(cat .source-date-epoch)"
  else
    SOURCE_DATE_EPOCH="$(git log -1 --format=%ct)"
  fi
fi
name="quillenmarsh-web-$version"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
while read -r file; do
  [ -n "$file" ] || continue
  mkdir -p "$stage/$name/$(dirname "$file")"
  cp "$web/$file" "$stage/$name/$file"
done <"$web/site-files.txt"
find "$stage/$name" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
chmod -R u=rwX,go=rX "$stage/$name"
rm -f "$out/$name.zip"
# zip keeps local times: UTC makes them the same everywhere. -X leaves out the owner's ids.
(cd "$stage" && find "$name" -print | LC_ALL=C sort |
  TZ=UTC zip -X -q -D -@ "$out/$name.zip")
echo "$out/$name.zip"
