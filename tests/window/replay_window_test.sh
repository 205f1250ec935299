#!/usr/bin/env bash
# Replays between the window and the runner, as a player makes and watches them, under
# Xvfb and driven with xdotool: a game played in the window with --record and replayed
# by the runner gives the same last screen and the same record, and so does the best
# game's BrickDat.rpl; a game recorded by the runner with a pause plays back in the
# window to its recorded end with the same record.
#
# Usage: tests/window/replay_window_test.sh GAME RUNNER
# (e.g. build-test/quillenmarsh build-test/quillenmarsh-headless). The player's keys come
# at real times, but each waits for the screen it is meant for where a busy machine could
# make it early: the menu after the calibration, the level question, the end of the game
# (the menu's colours come from the seed of the moment, so a screen is known by standing
# still, not by its picture).
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail

source "$(dirname "$(realpath "$0")")/window_kit.sh"
window_kit replay-window
game=$(realpath "$1")
runner=$(realpath "$2")

limit=60
start_xvfb 1024x768x24
mkdir -p "$work/home"
game_env "$work/home"
ended() { ! kill -0 "$pid" 2>/dev/null; }
finish() {  # the game's status once it has ended by itself
  wait_for ended || fail "$1: the game did not end"
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "$1: the game ended with status $status"
}
# The window is looked for again at every press: SDL may make it anew as it starts.
press() {
  for _ in $(seq 50); do
    # A key that ends the game may take the window with it before xdotool hears back.
    window=$(xdotool search --onlyvisible --name '^Quillenmarsh$' 2>/dev/null | tail -1) || true
    [ -n "$window" ] && xdotool key --window "$window" "$@" 2>/dev/null && return 0
    [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "no window to press $* in"
}

# What the window shows now, as F12 saves it (the game never sees F12): $shot.
shots_made() { { compgen -G "$work/window/quillenmarsh-*-3[26]0x[24]00.png" || true; } | wc -l; }
take_shot() {
  local before
  before=$(shots_made)
  press F12
  more_shots() { [ "$(shots_made)" -gt "$before" ]; }
  wait_for more_shots || fail "no screenshot"
  shot=$(ls -t "$work/window"/quillenmarsh-*-3[26]0x[24]00.png | sed -n 1p)
}
# Until the window stands still on a picture other than $2: $1, the next screen that waits.
# Two looks 0.4 s apart are the same only when nothing moves: the calibration's band
# grows and the game's bricks rise.
# With a third argument, a screen that may look like $2: after $3 looks at $2 alone it is
# taken to be there.
wait_for_next_screen() {
  local tries last same=0
  take_shot
  for tries in $(seq 300); do
    last=$shot
    sleep 0.4
    take_shot
    ! cmp -s "$shot" "$2" && cmp -s "$shot" "$last" && return 0
    if cmp -s "$shot" "$2"; then same=$((same + 1)); else same=0; fi
    [ -n "${3:-}" ] && [ "$same" -ge "$3" ] && return 0
  done
  fail "the window never stood still on $1"
}

# A game in the window: the title, the fastest level lost with no key, a name for the
# new best score, a screenshot of the play-again question, and "n".
mkdir -p "$work/window"
(cd "$work/window" && exec "${run_env[@]}" "$game" --dir . --record "$work/window.rpl") \
  >"$work/window.out" 2>"$work/window.err" &
pid=$!
wait_for window_or_end || fail "no window"
[ -n "$window" ] || fail "the game ended before its window opened"
# The window may open black a moment before the title is drawn on it: the title is the
# first screen that stands still.
wait_for_next_screen "the title" /dev/null
title=$shot
press x
wait_for_next_screen "the menu" "$title"
menu=$shot
press 1
# The level question has no colour of its own: it takes the one the main menu drew last,
# which is the menu's background one time in fifteen (the colours come from the seed of
# the moment). Then it stands red on red and the picture does not change; the game that
# follows "5" shows that the question was there.
wait_for_next_screen "the level question" "$menu" 8
level=$shot
press 5
# Still at the game's end, while its tune plays, and after it, when "OH NO!" waits.
wait_for_next_screen "the end of the game" "$level"
sleep 3
press x
sleep 2
press A l Return
record_made() { [ -s "$work/window/BrickDat.brk" ]; }
wait_for record_made || fail "no record written"
sleep 1
press x
sleep 2
wait_for_next_screen "the play-again question" "$title"
final_shot=$shot
# Ctrl+L prints the link to the run up to that game, which the window never shows the game.
press ctrl+l
link_printed() { grep -q '^http://127\.0\.0\.1:8000/#run=[A-Za-z0-9_-]*$' "$work/window.out"; }
wait_for link_printed || fail "Ctrl+L printed no link: $(cat "$work/window.out")"
sleep 1
press n
finish window
[ -s "$work/window.rpl" ] || fail "no replay recorded"
[ -s "$work/window/BrickDat.rpl" ] || fail "no replay of the best game beside the record"
grep -q "ended 0 score" "$work/window.rpl" || fail "the recording did not end by itself"

# The runner plays it back: the same last screen, the same record.
mkdir -p "$work/played"
"$runner" --dir "$work/played" --replay "$work/window.rpl" --shot "end:$work/played.png" \
  >"$work/played.out" 2>"$work/played.err" || fail "the runner's playback: status $?"
grep -q "^replay: reached the recorded end, final score" "$work/played.out" ||
  fail "the runner's playback did not reach the recorded end"
cmp -s "$work/played.png" "$final_shot" ||
  fail "the last screens differ"
cmp -s "$work/played/BrickDat.brk" "$work/window/BrickDat.brk" || fail "the records differ"
final_line=$(grep "^replay: reached the recorded end" "$work/played.out")

# The link's run, decoded as the page decodes it: the whole run's replay up to the key,
# stopped there with the game's score, and a replay the runner takes.
python3 -c '
import base64, sys, zlib
code = sys.stdin.read().strip().split("#run=", 1)[1]
sys.stdout.buffer.write(zlib.decompress(base64.urlsafe_b64decode(code + "=" * (-len(code) % 4))))
' <"$work/window.out" >"$work/linked.rpl" || fail "the link does not decode"
head -n -2 "$work/linked.rpl" >"$work/linked.head"
head -c "$(wc -c <"$work/linked.head")" "$work/window.rpl" | cmp -s - "$work/linked.head" ||
  fail "the link's run is not the run up to the key"
grep -q "^end [0-9]* [0-9]* [0-9.]* stopped score ${final_line##* }\$" "$work/linked.rpl" ||
  fail "the link's run ends $(grep '^end' "$work/linked.rpl"), not with score ${final_line##* }"
mkdir -p "$work/linked"
status=0
"$runner" --dir "$work/linked" --replay "$work/linked.rpl" >"$work/linked.out" 2>"$work/linked.err" ||
  status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 124 ] || fail "the link's playback: status $status"

# The best game's replay ends with the record written.
mkdir -p "$work/best"
"$runner" --dir "$work/best" --replay "$work/window/BrickDat.rpl" \
  >"$work/best.out" 2>"$work/best.err" || [ $? -eq 124 ] || fail "BrickDat.rpl: status $?"
grep -q "^replay: reached the recorded end" "$work/best.out" || fail "BrickDat.rpl went astray"
cmp -s "$work/best/BrickDat.brk" "$work/window/BrickDat.brk" || fail "BrickDat.rpl: the records differ"

# A game recorded by the runner with a pause of two seconds, played in the window.
mkdir -p "$work/scripted" "$work/watched"
"$runner" --dir "$work/scripted" --record "$work/scripted.rpl" \
  --keys "0.1:Space 3:1 4:5 5:Pause 7:x 11:x 13:A 13.5:l 14:Enter 16:x 17:n" \
  >"$work/scripted.out" 2>"$work/scripted.err" || fail "the runner's recording: status $?"
grep -q " pause " "$work/scripted.rpl" && fail "a pause reached the replay"
(cd "$work/watched" && exec "${run_env[@]}" "$game" --dir . --replay "$work/scripted.rpl") \
  >"$work/watched.out" 2>"$work/watched.err" &
pid=$!
limit=120
finish watched
grep -q "^replay: reached the recorded end, final score" "$work/watched.out" ||
  fail "the window's playback did not reach the recorded end"
cmp -s "$work/watched/BrickDat.brk" "$work/scripted/BrickDat.brk" || fail "the records differ"
[ ! -e "$work/watched/BrickDat.rpl" ] || fail "a playback kept a best replay"
echo "passed"
