#!/usr/bin/env bash
# Remakes the pictures a release ships besides the game's own: the icons, rendered from our
# drawing dist/icons/quillenmarsh.svg at every size the desktop and the page ask for, and
# the screenshot of a game on "Arrgh!" that the metainfo and the page's manifest show, 1600x1200
# as a 4:3 monitor showed the game (every pixel 5 by 6), taken by the runner.
# Usage: scripts/make-release-art.sh RUNNER   (`make release-art` builds the runner first)
set -euo pipefail
runner="$(realpath "${1:?usage: make-release-art.sh RUNNER}")"
cd "$(dirname "$0")/.."

for size in 16 32 48 64 128 256 192 512; do
  rsvg-convert -w "$size" -h "$size" dist/icons/quillenmarsh.svg -o "dist/icons/quillenmarsh-$size.png"
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The title, the speed measurement, the main menu, "Arrgh!", and the ball falling.
"$runner" --dir "$work" --keys "0.1:Space 3:1 4:5" --shot "4.9:$work/game.png" \
  --until 5 >/dev/null || [ $? -eq 124 ]
# Pillow is Debian's python3-pil, which only Debian's own python3 finds.
/usr/bin/python3 - "$work/game.png" dist/screenshot.png <<'PY'
import sys
from PIL import Image
shot = Image.open(sys.argv[1])
shot.resize((1600, 1200), Image.Resampling.NEAREST).save(sys.argv[2], optimize=True)
PY
echo "release art: dist/icons/quillenmarsh-*.png and dist/screenshot.png"
