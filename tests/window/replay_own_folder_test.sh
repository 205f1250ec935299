#!/usr/bin/env bash
# A replay watched in the window without --dir never touches the player's own record: it
# plays in a folder of its own under $TMPDIR, which is gone when it ends, though the
# replay's course sets a record of its own.
#
# Usage: tests/window/replay_own_folder_test.sh GAME RUNNER
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail

source "$(dirname "$(realpath "$0")")/window_kit.sh"
window_kit replay-own-folder
game=$(realpath "$1")
runner=$(realpath "$2")

limit=60
start_xvfb 1024x768x24
mkdir -p "$work/home" "$work/made" "$work/player" "$work/tmp"
game_env "$work/home"
ended() { ! kill -0 "$pid" 2>/dev/null; }

# The fastest game, lost with no key, and "Al" for the new best score.
"$runner" --dir "$work/made" --record "$work/game.rpl" \
  --keys "0.1:Space 3:1 4:5 9:x 11:A 11.5:l 12:Enter 14:x 15:n" \
  >"$work/made.out" 2>"$work/made.err" || fail "the runner's recording: status $?"
grep -q "^Al " "$work/made/BrickDat.brk" || fail "the recorded game set no record"

# The player's own record, beaten by the replay's game.
mine="Bob                 1    "
printf '%s' "$mine" >"$work/player/BrickDat.brk"
(cd "$work/player" && exec "${run_env[@]}" TMPDIR="$work/tmp" "$game" --replay "$work/game.rpl") \
  >"$work/watched.out" 2>"$work/watched.err" &
pid=$!
wait_for ended || fail "the playback did not end"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "the playback ended with status $status"
grep -q "^replay: reached the recorded end, final score" "$work/watched.out" ||
  fail "the window's playback did not reach the recorded end"
[ "$(cat "$work/player/BrickDat.brk")" = "$mine" ] ||
  fail "the player's record became $(cat "$work/player/BrickDat.brk")"
[ ! -e "$work/player/BrickDat.rpl" ] || fail "a playback kept a best replay beside the record"
[ -z "$(ls -A "$work/tmp")" ] || fail "the playback left $(ls -A "$work/tmp")"
echo "passed"
