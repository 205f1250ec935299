#!/usr/bin/env bash
# The two rasters as the window shows them at 960x720 in sharp scaling, under Xvfb: the
# title picture's 320x200, each row 3.6 screen rows tall, and the main menu's 360x400 of
# 9x16 text cells, each dot row 1.8 screen rows tall, both to within a quarter of a
# screen row and each screen pixel the raster scaled sharp; and in integer scaling each
# raster its own whole multiple, exactly, on black. The window is read back from
# the X server; the rasters it should show are the runner's shot of the title and F12's
# exact shot of the menu (whose colours come from the seed of the moment).
#
# Usage: tests/window/raster_window_test.sh GAME RUNNER
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick's import is missing.
set -euo pipefail

source "$(dirname "$(realpath "$0")")/window_kit.sh"
window_kit raster-window
command -v import >/dev/null || { echo "skipped: import is missing"; exit 77; }
game=$(realpath "$1")
runner=$(realpath "$2")
rows="$(dirname "$(realpath "$0")")/dot_rows.py"

limit=60
start_xvfb 1280x1024x24
mkdir -p "$work/home" "$work/run"
game_env "$work/home"
(cd "$work/run" && exec "${run_env[@]}" "$game" --windowed --scale 3 --scaling sharp) \
  2>"$work/game.err" &
pid=$!
wait_for window_or_end || fail "no window"
[ -n "$window" ] || fail "the game ended before its window opened"
size() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'; }
[ "$(size)" = 960x720 ] || fail "the window is $(size)"

# capture NAME: the window's pixels now, once two looks 0.3 s apart are the same.
capture() {
  local tries
  import -window "$window" "$work/$1.png" 2>>"$work/import.err"
  for tries in $(seq 100); do
    sleep 0.3
    import -window "$window" "$work/$1.next.png" 2>>"$work/import.err"
    cmp -s "$work/$1.png" "$work/$1.next.png" && return 0
    mv "$work/$1.next.png" "$work/$1.png"
  done
  fail "the window never stood still for $1"
}

# The title picture, as the runner shows it before any key.
"$runner" --dir "$work/run" --until 0.5 --shot "0.2:$work/title-raster.png" >/dev/null 2>&1 ||
  [ $? -eq 124 ] || fail "the runner's title shot"
capture title
/usr/bin/python3 "$rows" "$work/title.png" "$work/title-raster.png" >"$work/title.out" ||
  fail "the title picture: $(cat "$work/title.out")"

# A key, the calibration, and the main menu once it stands; then F12 for its own raster.
xdotool key --window "$window" x
menu_up() {
  capture menu
  cp "$work/menu.png" "$work/menu.kept.png"
  sleep 0.5
  capture menu
  cmp -s "$work/menu.png" "$work/menu.kept.png" && ! cmp -s "$work/menu.png" "$work/title.png"
}
wait_for menu_up || fail "no menu that stands"
xdotool key --window "$window" F12
shot_made() { compgen -G "$work/run/quillenmarsh-*-360x400.png" >/dev/null; }
wait_for shot_made || fail "no F12 shot of the menu's 360x400: $(ls "$work/run")"
/usr/bin/python3 "$rows" "$work/menu.png" "$(compgen -G "$work/run/quillenmarsh-*-360x400.png")" \
  >"$work/menu.out" || fail "the menu: $(cat "$work/menu.out")"
stop_game

# Integer scaling: the title 3 by 3 (960x600), the menu 2 by 1 (720x400), each in the
# middle on black, nothing of the one left around the other.
rm -f "$work"/run/quillenmarsh-*
(cd "$work/run" && exec "${run_env[@]}" "$game" --windowed --scale 3 --scaling integer) \
  2>"$work/game.err" &
pid=$!
window=""
wait_for window_or_end || fail "no window in integer scaling"
capture title
xdotool key --window "$window" x
wait_for menu_up || fail "no menu that stands in integer scaling"
xdotool key --window "$window" F12
wait_for shot_made || fail "no F12 shot of the menu in integer scaling"
/usr/bin/python3 - "$work/title.png" "$work/title-raster.png" 960 600 "$work/menu.png" \
  "$(compgen -G "$work/run/quillenmarsh-*-360x400.png")" 720 400 >"$work/integer.out" <<'PY' ||
import sys
from PIL import Image
for capture, raster, width, height in (sys.argv[1:5], sys.argv[5:9]):
    seen = Image.open(capture).convert("RGB")
    own = Image.open(raster).convert("RGB")
    width, height = int(width), int(height)
    left, top = (seen.width - width) // 2, (seen.height - height) // 2
    across, down = width // own.width, height // own.height
    a, b = seen.load(), own.load()
    wrong = 0
    for y in range(seen.height):
        for x in range(seen.width):
            inside = left <= x < left + width and top <= y < top + height
            want = b[(x - left) // across, (y - top) // down] if inside else (0, 0, 0)
            wrong += a[x, y] != want
    print(f"{own.width}x{own.height} as {across} by {down} at {left},{top}: {wrong} pixels differ")
    if wrong:
        sys.exit(1)
PY
  fail "integer scaling: $(cat "$work/integer.out")"
stop_game
cat "$work/title.out" "$work/menu.out" "$work/integer.out"
echo "passed"
