#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing, and for the
# browser's tests puppeteer-core from npm (which drives Debian's Chromium and fetches no
# browser of its own).
# Usage: scripts/install-deps.sh [play|web|test|bench|fuzz|release]...
set -euo pipefail

packages=(cmake make g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev libgif-dev libinih-dev)
web=(emscripten binaryen python3 zip)
browser=(chromium nodejs)
page_tests=false
for what in "$@"; do
  case "$what" in
    play) ;;
    web) packages+=("${web[@]}") ;;
    test)
      # The window tests: openbox as the window manager, x11-utils for xprop and xwininfo.
      packages+=(clang libclang-rt-14-dev libgtest-dev libgmock-dev python3 python3-pil xvfb
                 xdotool openbox x11-utils appstream desktop-file-utils "${web[@]}"
                 "${browser[@]}")
      page_tests=true ;;
    fuzz) packages+=(clang libclang-rt-14-dev libgtest-dev libgmock-dev python3) ;;
    bench)
      packages+=(libbenchmark-dev libstb-dev xvfb xauth xdotool openbox python3 "${web[@]}"
                 "${browser[@]}")
      page_tests=true ;;
    # The package, the tarballs and `make release-check`: Debian's packaging tools, the
    # validators, the reproducibility checkers, the zip of the page and its offline test.
    release)
      packages+=(debhelper dpkg-dev lintian appstream desktop-file-utils diffoscope
                 strip-nondeterminism zip unzip librsvg2-bin python3-pil xvfb xdotool "${web[@]}"
                 "${browser[@]}")
      page_tests=true ;;
    *) echo "install-deps: unknown set '$what'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The page's tests and benchmark: exactly the versions in the lock file, again only when
# the lock file changed since the last install.
if $page_tests; then
  pages="$(cd "$(dirname "$0")/../tests/web" && pwd)"
  installed="$pages/node_modules/.package-lock.json"
  if [ ! -f "$installed" ] || [ "$pages/package-lock.json" -nt "$installed" ]; then
    echo "Installing the page tests' npm packages"
    npm ci --prefix "$pages" --no-audit --no-fund --loglevel=error
  fi
fi
