#!/usr/bin/env bash
# Makes the README's moving picture, docs/level5.gif: the runner plays a game on level 5
# from this key script (the title, the calibration, the menus, the ball steered with "a"
# and "d" until it is lost) and stops on "OH NO!".
# Usage: scripts/make-readme-gif.sh [RUNNER]   (default build/quillenmarsh-headless)
set -euo pipefail

runner="${1:-build/quillenmarsh-headless}"
root="$(cd "$(dirname "$0")/.." && pwd)"
keys="0.1:Space 3:1 4:5
4.300:a 4.330:a 4.360:a 4.390:a 4.420:a 4.450:a 4.623:a 4.653:a 4.683:a 4.713:a 4.743:a
4.874:d 4.904:d 4.934:d 4.964:d 4.994:d 5.024:d 5.467:d 5.497:d 5.527:d 5.557:d 5.587:d
5.617:d 5.647:d 5.677:d 5.707:d 5.737:d 5.767:d 5.982:d 6.012:d 6.042:d 6.072:d 6.102:d
6.132:d 6.162:d 6.192:d 6.222:d 6.799:d 6.829:d 6.859:d 6.889:d 6.919:d 7.192:a 7.222:a
7.252:a 7.282:a 7.312:a 7.342:a 7.372:a 7.402:a"
# A folder of its own, so that no best score on this machine changes the game.
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
"$runner" --dir "$dir" --keys "$keys" --until 8.6 --gif "$root/docs/level5.gif" >/dev/null ||
  [ $? -eq 124 ]
echo "docs/level5.gif: $(stat -c %s "$root/docs/level5.gif") bytes"
