#!/usr/bin/env bash
# The window game as installed under a prefix of its own (bin/quillenmarsh beside
# share/quillenmarsh/) looks for the title picture where the runner does: the working
# directory, then the installed data directory, then beside itself; a replay watched in a
# folder of its own still takes the picture beside the player. The replay it records
# names the picture it took, each place's picture with bytes of its own after the end.
#
# Usage: tests/window/picture_lookup_window_test.sh GAME RUNNER PICTURE
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail

source "$(dirname "$(realpath "$0")")/window_kit.sh"
window_kit picture-lookup
game=$(realpath "$1")
runner=$(realpath "$2")
picture=$(realpath "$3")

start_xvfb 1024x768x24
game_env "$work/home"
mkdir -p "$work/home" "$work/bin" "$work/share/quillenmarsh" "$work/here"
cp "$game" "$work/bin/quillenmarsh"
declare -A folder=([here]="$work/here" [data]="$work/share/quillenmarsh" [bin]="$work/bin")
# A game installed where this build was meant to go would stand between them.
installed=$("$work/bin/quillenmarsh" --help | sed -n '/Bricks.efx/,/data folder/p' | sed -n 3p |
  sed 's/^ *//')
[ ! -e "$installed/Bricks.efx" ] || { echo "skipped: a game is installed in $installed"; exit 77; }

lay_out() {  # PLACE... : each place's own picture, and none elsewhere
  local place
  for place in here data bin; do rm -rf "${folder[$place]}/Bricks.efx"; done
  for place in "$@"; do
    { cat "$picture"; printf '%s' "$place"; } >"${folder[$place]}/Bricks.efx"
  done
}

# The FNV-1a 64 of PLACE's picture, as a replay writes it.
hash_of() {
  { cat "$picture"; printf '%s' "$1"; } | python3 -c '
import sys
h = 0xcbf29ce484222325
for b in sys.stdin.buffer.read():
    h = ((h ^ b) * 0x100000001b3) & 0xffffffffffffffff
print("%016x" % h)'
}

# Starts the window in "here" recording into $work/run.rpl, and ends it once it stands;
# without a picture the game stops by itself, with the message of why.
record_in_window() {
  rm -f "$work/run.rpl"
  (cd "$work/here" && exec "${run_env[@]}" "$work/bin/quillenmarsh" --record "$work/run.rpl") \
    >"$work/game.out" 2>"$work/game.err" &
  pid=$!
  wait_for window_or_end || fail "no window"
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || true
  pid=""
  [ -f "$work/run.rpl" ] || fail "no replay kept"
}

taken() { sed -n 's/^picture //p' "$work/run.rpl"; }

check() {  # WANTED PLACE...: WANTED is the place whose picture the replay names, or none
  local wanted=$1
  shift
  lay_out "$@"
  record_in_window
  local expected=none
  [ "$wanted" = none ] || expected=$(hash_of "$wanted")
  [ "$(taken)" = "$expected" ] ||
    fail "with pictures in ${*:-no place}: the replay names $(taken), not $wanted's"
}

check here here data bin
check data data bin
check data data
check bin bin
check none
# A directory in the player's own picture's place is refused, not passed over.
lay_out data bin
mkdir "$work/here/Bricks.efx"
record_in_window
[ "$(taken)" = none ] || fail "a directory beside the player: the replay names $(taken)"

# The runner records two seconds beside the player's own picture; the window plays it in
# a folder of its own, and still finds that picture first rather than the installed one.
lay_out here data
(cd "$work/here" && "$runner" --until 2 --keys "0.5:Space" --record "$work/made.rpl") \
  >"$work/made.out" 2>"$work/made.err" || [ $? -eq 124 ] || fail "the runner's recording"
(cd "$work/here" && exec "${run_env[@]}" "$work/bin/quillenmarsh" --replay "$work/made.rpl") \
  >"$work/watched.out" 2>"$work/watched.err" &
pid=$!
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_for ended || fail "the playback did not end"
status=0
wait "$pid" || status=$?
pid=""
grep -q "^replay: reached the recorded end" "$work/watched.out" ||
  fail "the window's playback (status $status) did not reach the recorded end"
echo "passed"
