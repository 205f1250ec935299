#!/usr/bin/env bash
# The window's place and the settings file under a window manager (openbox), as a player
# who starts and quits the game again and again would find them: the window stands where
# it stood, a one-off option holds for its own game only, and a file the player changed
# nothing in is not written at all.
#
# Usage: tests/window/window_place_test.sh GAME
# Exits 77 (skipped) when Xvfb, xdotool or openbox is missing.
set -euo pipefail

source "$(dirname "$(realpath "$0")")/window_kit.sh"
window_kit window-place
command -v openbox >/dev/null || { echo "skipped: openbox is missing"; exit 77; }
game=$(realpath "$1")

start_xvfb 1280x1024x24
start_window_manager

home="$work/home"
mkdir -p "$home/.config/quillenmarsh"
config="$home/.config/quillenmarsh/quillenmarsh.ini"
game_env "$home"
start() {  # start NAME [OPTION...]: the game in the home folder, stderr into NAME.err
  local name=$1
  shift
  (cd "$home" && exec "${run_env[@]}" "$game" "$@") 2>"$work/$name.err" &
  pid=$!
  wait_for window_or_end || fail "$name: no window"
  [ -n "$window" ] || fail "$name: the game ended before its window opened"
  # The window manager has framed and placed it once its frame is drawn around it.
  wait_for framed || fail "$name: openbox never framed the window"
  wait_for standing || fail "$name: the window never stood still"
}
stop() {
  stop_game
}
framed() { xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }
geometry() { xdotool getwindowgeometry "$window" | sed -n 's/.*Position: \([0-9-]*,[0-9-]*\).*/\1/p;s/.*Geometry: //p' | paste -sd' '; }
# Two looks 0.3 s apart at the same place and size.
standing() {
  local first
  first=$(geometry)
  sleep 0.3
  [ -n "$first" ] && [ "$(geometry)" = "$first" ]
}
geometry_is() { [ "$(geometry)" = "$1" ]; }

# Nothing changed in the window: nothing is written, not even a new file.
start fresh
stop
[ ! -e "$config" ] || fail "a start with nothing changed wrote $(cat "$config")"

# A place and a size of the player's, with comments: ten starts later the window stands
# where it stood and the file is as the player wrote it.
cat >"$config" <<'INI'
# my settings
[window]
width = 640       # small
height = 480
x = 100
y = 80
INI
cp "$config" "$work/players.ini"
start first
placed=$(geometry)
stop
for n in 2 3 4 5 6 7 8 9 10; do
  start "start$n"
  geometry_is "$placed" || fail "start $n: the window stands at $(geometry), not $placed"
  stop
done
cmp -s "$config" "$work/players.ini" || fail "the file changed: $(diff "$work/players.ini" "$config")"

# Full screen and back lands where it was, and the player's F11 is kept.
start full
xdotool key --window "$window" F11
wait_for setting "fullscreen = true" || fail "F11 was not kept: $(cat "$config")"
xdotool key --window "$window" F11
wait_for setting "fullscreen = false" || fail "the second F11 was not kept"
wait_for geometry_is "$placed" || fail "leaving full screen landed at $(geometry), not $placed"
stop

# One-off options hold for their own game and leave the file alone.
cp "$config" "$work/before-options.ini"
start once --fullscreen --scale 1 --volume 20 --mute
stop
cmp -s "$config" "$work/before-options.ini" ||
  fail "options became settings: $(diff "$work/before-options.ini" "$config")"
start plain
geometry_is "$placed" || fail "after --fullscreen the window came back as $(geometry)"
stop

# A place the player moves it to is where the next game opens.
start moved
xdotool windowmove "$window" 300 200
wait_for setting "x = [0-9]*" || fail "the move was not kept"
wait_for standing
moved_to=$(geometry)
stop
grep -q "# my settings" "$config" || fail "the player's comment went: $(cat "$config")"
grep -q "width = 640       # small" "$config" || fail "the player's line changed: $(cat "$config")"
start after-move
geometry_is "$moved_to" || fail "the moved window came back at $(geometry), not $moved_to"
stop
echo "passed"
