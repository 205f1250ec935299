#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Usage: scripts/install-deps.sh [play|test|bench|fuzz]...
set -euo pipefail

packages=(cmake make g++ pkg-config libsdl2-dev libpng-dev libgif-dev)
for what in "$@"; do
  case "$what" in
    play) ;;
    test|fuzz) packages+=(clang libclang-rt-14-dev libgtest-dev libgmock-dev python3) ;;
    bench) packages+=(libbenchmark-dev xvfb xauth xdotool) ;;
    *) echo "install-deps: unknown set '$what'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
