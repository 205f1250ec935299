#!/usr/bin/env bash
# Writes the source tarball OUTDIR/quillenmarsh-VERSION.tar.gz: the committed tree (the
# work tree's uncommitted changes are not in it), its files dated by the commit, with
# .source-date-epoch holding that date for the builds made from it. From an unpacked
# tarball, which has no git, it is the tree as it stands, dated as the tarball was.
# Usage: scripts/dist.sh OUTDIR
set -euo pipefail
out="$(mkdir -p "${1:?usage: dist.sh OUTDIR}" && cd "$1" && pwd)"
cd "$(dirname "$0")/.."
version="$(scripts/version.sh)"
name="quillenmarsh-$version"

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  epoch="$(git log -1 --format=%ct)"
  if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "dist: the tarball holds the last commit; the changes not committed are not in it" >&2
  fi
  git archive --format=tar --prefix="$name/" \
    --add-virtual-file="$name/.source-date-epoch:$epoch"$'\n' HEAD |
    gzip -n -9 >"$out/$name.tar.gz"
else
  epoch="$(cat .source-date-epoch)"
  tar --create --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
    --exclude='./build*' --exclude=./tests/web/node_modules --transform="s,^\.,$name," . |
    gzip -n -9 >"$out/$name.tar.gz"
fi
echo "$out/$name.tar.gz"
