#!/usr/bin/env bash
# Makes the README's pictures with the runner: the moving picture docs/level5.gif (a game on
# level 5 from this key script: the title, the calibration, the menus, the ball steered with
# "a" and "d" until it is lost, stopping on "OH NO!"), and the shots docs/title.png,
# docs/game.png and docs/award.png, each the screen's own raster (320x200 or 360x400) at 4:3
# in 640x480, scaled as the window's sharp scaling does: nearest to the first whole multiple
# at least that large, then a smooth reduction.
# Usage: scripts/make-readme-pictures.sh [RUNNER]   (default build/quillenmarsh-headless)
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
"$runner" --dir "$dir" --keys "$keys" --until 8.6 --gif "$root/docs/level5.gif" \
  --shot "0.05:$dir/title.png" --shot "6:$dir/game.png" >/dev/null || [ $? -eq 124 ]
# The award screen ("3" at the main menu) of a record kept in the folder.
mkdir "$dir/award"
printf '%-15s%-10s' "Ann" " 580" >"$dir/award/BrickDat.brk"
"$runner" --dir "$dir/award" --keys "0.4:Space 3:3" --shot "6:$dir/award.png" \
  --until 6.5 >/dev/null || [ $? -eq 124 ]
# Pillow is Debian's python3-pil, which only Debian's own python3 finds.
/usr/bin/python3 - "$dir" "$root/docs" <<'PY'
import sys
from PIL import Image
work, docs = sys.argv[1], sys.argv[2]
for name in ("title", "game", "award"):
    shot = Image.open(f"{work}/{name}.png").convert("RGB")
    # The first whole multiple at least 640x480, then down to it smoothly.
    across = -(-640 // shot.width)
    down = -(-480 // shot.height)
    big = shot.resize((shot.width * across, shot.height * down), Image.Resampling.NEAREST)
    big.resize((640, 480), Image.Resampling.BILINEAR).save(f"{docs}/{name}.png", optimize=True)
PY
for f in level5.gif title.png game.png award.png; do
  echo "docs/$f: $(stat -c %s "$root/docs/$f") bytes"
done
