#!/usr/bin/env bash
# The package on a fresh machine: a minimal Debian 12 made by debootstrap (root and the
# network needed), `apt-get install ./quillenmarsh_VERSION_ARCH.deb` in it, which must
# bring every library the programs need, then both programs from there: --version, and a
# runner game to "ended at" with its record kept.
# Usage: sudo scripts/fresh-install-check.sh DEB [MIRROR]
set -euo pipefail
deb="$(realpath "${1:?usage: fresh-install-check.sh DEB [MIRROR]}")"
mirror="${2:-http://deb.debian.org/debian}"
version="$(cd "$(dirname "$0")" && ./version.sh)"
root="$(mktemp -d "${TMPDIR:-/tmp}/qm-fresh-XXXXXX")"
chmod 755 "$root"  # apt fetches as its own user
# The machine's own /proc is bound inside: never removed through it.
trap 'umount "$root/proc" 2>/dev/null || true
      mountpoint -q "$root/proc" || rm -rf --one-file-system "$root"' EXIT
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
  { tail -5 "$root.log"; exit 1; }
rm -f "$root.log"
cp "$deb" "$root/tmp/"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount --bind /proc "$root/proc"
chroot "$root" env DEBIAN_FRONTEND=noninteractive VERSION="$version" DEB="$(basename "$deb")" \
  bash -euo pipefail -c '
    apt-get update -qq
    apt-get install -y -qq "./tmp/$DEB" >/tmp/install.log 2>&1 || { tail -20 /tmp/install.log; exit 1; }
    [ "$(/usr/games/quillenmarsh --version)" = "quillenmarsh $VERSION" ]
    [ "$(/usr/games/quillenmarsh-headless --version)" = "quillenmarsh-headless $VERSION" ]
    mkdir /tmp/run && cd /tmp/run
    ended="$(/usr/games/quillenmarsh-headless \
      --keys "0.1:Space 3:1 4:5 9:x 11:A 11.5:l 12:Enter 14:x 15:n")"
    case "$ended" in "ended at "*" status 0") ;; *) echo "the runner said: $ended"; exit 1 ;; esac
    [ "$(head -c 2 BrickDat.brk)" = Al ]
    echo "fresh-install-check: installed with $(dpkg -l | grep -c "^ii") packages; $ended"'
