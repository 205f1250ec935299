#!/usr/bin/env bash
# The window game of an installed tree, started as its desktop entry starts it (a fresh
# home, --user-dir) under Xvfb: its window opens on the title picture it found in the
# tree's own data folder, which F12's 320x200 screenshot shows to the pixel as the build
# tree's runner does.
# Usage: scripts/check-installed-window.sh GAME TITLE.png   (TITLE.png: the runner's shot)
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../tests/window/window_kit.sh"
window_kit installed-window
game=$(realpath "$1")
title=$(realpath "$2")

start_xvfb 1024x768x24
home="$work/home"
mkdir -p "$home"
data="$home/.local/share/quillenmarsh"
game_env "$home"
(cd "$home" && exec "${run_env[@]}" "$game" --user-dir) 2>"$work/game.err" &
pid=$!
wait_for window_or_end || fail "no window"
[ -n "$window" ] || fail "the game ended before its window opened"
# The title stands until a key: a screenshot taken before it was drawn is taken again.
title_shown() {
  rm -f "$data"/quillenmarsh-*.png
  xdotool key --window "$window" F12
  local shot
  for _ in $(seq 40); do
    shot=$(compgen -G "$data/quillenmarsh-*-320x200.png" || true)
    [ -n "$shot" ] && break
    sleep 0.05
  done
  [ -n "$shot" ] && cmp -s "$shot" "$title"
}
wait_for title_shown || fail "the window never showed the title picture of the runner's shot"
echo "check-installed-window: $game shows its title picture"
