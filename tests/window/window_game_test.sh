#!/usr/bin/env bash
# The window game as a player starts it, under Xvfb and driven with xdotool: the command
# line's answers, the desktop entry's Exec line with a fresh home (the record and a
# screenshot in the data folder, the settings in the config folder), a volume and a
# window size that survive a restart, and a damaged settings file said and ignored.
#
# Usage: tests/window/window_game_test.sh GAME DESKTOP_ENTRY
# Exits 77 (skipped) when Xvfb or xdotool is missing.
set -euo pipefail

source "$(dirname "$(realpath "$0")")/window_kit.sh"
window_kit window
game=$(realpath "$1")
entry=$2

start_xvfb 1366x768x24

home="$work/home"
mkdir -p "$home"
data="$home/.local/share/quillenmarsh"
config="$home/.config/quillenmarsh/quillenmarsh.ini"
# The Exec line of the desktop entry, with the game built here in the place of the
# installed one, run the way a desktop would: from the home folder.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
read -r -a words <<<"$exec_line"
[ "${words[0]}" = quillenmarsh ] || fail "the desktop entry runs ${words[0]}"
words[0]=$game
game_env "$home"
start() {  # start NAME: the desktop entry's line, stderr into NAME.err
  (cd "$home" && exec "${run_env[@]}" "${words[@]}") 2>"$work/$1.err" &
  pid=$!
  wait_for window_or_end || fail "$1: no window"
  [ -n "$window" ] || fail "$1: the game ended before its window opened"
}
stop() {  # SIGTERM, as a desktop's logout sends it, ends the game with status 0
  stop_game
}
geometry() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'; }
geometry_is() { [ "$(geometry)" = "$1" ]; }

# The command line: answers before any window.
"${run_env[@]}" "$game" --help >"$work/help.out" 2>"$work/help.err" || fail "--help status $?"
grep -q '^usage: quillenmarsh' "$work/help.out" || fail "--help printed no usage"
grep -q "$home/.config/quillenmarsh/quillenmarsh.ini" "$work/help.out" || fail "--help: settings"
[ ! -s "$work/help.err" ] || fail "--help wrote to stderr"
"${run_env[@]}" "$game" --version >"$work/version.out" 2>&1 || fail "--version status $?"
grep -q '^quillenmarsh [0-9]' "$work/version.out" || fail "--version printed $(cat "$work/version.out")"
status=0
"${run_env[@]}" "$game" --volume loud >"$work/bad.out" 2>"$work/bad.err" || status=$?
[ "$status" -eq 2 ] || fail "a bad value gave status $status"
[ "$(wc -l <"$work/bad.err")" -eq 1 ] || fail "a bad value gave $(wc -l <"$work/bad.err") lines"
[ ! -s "$work/bad.out" ] || fail "a bad value wrote to stdout"
rm -f "$work"/help.err "$work"/bad.err
[ -z "$(ls -A "$home")" ] || fail "the command line left files: $(ls -A "$home")"

# A game that cannot start, as from the desktop (no terminal): the line on stderr, a box
# that says it on the display, and the status at once, never waiting for the box. With
# no display, the line alone.
touch "$work/not-a-folder"
cannot_start=("${run_env[@]}" XDG_DATA_HOME="$work/not-a-folder/data" "$game" --user-dir)
status=0
"${cannot_start[@]}" </dev/null >"$work/cannot.out" 2>"$work/cannot.err" || status=$?
[ "$status" -eq 1 ] || fail "a game that cannot start gave status $status"
grep -q "^quillenmarsh: cannot make $work/not-a-folder/data" "$work/cannot.err" ||
  fail "a game that cannot start said $(cat "$work/cannot.err")"
[ "$(wc -l <"$work/cannot.err")" -eq 1 ] || fail "a game that cannot start said more"
# xdotool does not look at the box's window; xwininfo does.
box() { xwininfo -root -tree | grep -q '"Quillenmarsh cannot start"'; }
wait_for box || fail "no message box said that the game cannot start"
status=0
env -u DISPLAY "${cannot_start[@]}" </dev/null >"$work/cannot-blind.out" 2>"$work/cannot-blind.err" ||
  status=$?
[ "$status" -eq 1 ] || fail "with no display, a game that cannot start gave status $status"
grep -q "^quillenmarsh: cannot make" "$work/cannot-blind.err" || fail "with no display: no line"
rm -f "$work"/cannot*.err

# A data folder of another user's is refused with one line naming it, as ssh refuses one
# (only root can make one here).
if [ "$(id -u)" -eq 0 ]; then
  mkdir -p "$work/theirs/quillenmarsh"
  chown 65534:65534 "$work/theirs/quillenmarsh"
  status=0
  "${run_env[@]}" XDG_DATA_HOME="$work/theirs" "$game" --user-dir </dev/null \
    >"$work/theirs.out" 2>"$work/theirs.err" || status=$?
  [ "$status" -eq 1 ] || fail "another user's data folder gave status $status"
  [ "$(cat "$work/theirs.err")" = "quillenmarsh: the data folder $work/theirs/quillenmarsh belongs to another user; not using it" ] ||
    fail "another user's data folder: $(cat "$work/theirs.err")"
  [ -z "$(ls -A "$work/theirs/quillenmarsh")" ] || fail "the game wrote into another user's folder"
  rm -f "$work/theirs.err"
fi

# The first start: the record and a screenshot in the data folder.
start first
[ "$(stat -c %a "$data")" = 700 ] || fail "the data folder is $(stat -c %a "$data")"
# A key leaves the title picture; "3" at the main menu shows the best of the best, which
# makes the record file. Keys pressed before the menu stands are lost or go on.
xdotool key --window "$window" x
record_made() { xdotool key --window "$window" 3; sleep 0.2; [ -f "$data/BrickDat.brk" ]; }
wait_for record_made || fail "no record in the data folder"
xdotool key --window "$window" F12
shot_made() { compgen -G "$data/quillenmarsh-*-3[26]0x[24]00.png" >/dev/null; }
wait_for shot_made || fail "no screenshot in the data folder"
# A player started from the desktop finds it by the whole path, said on stderr.
shot_said() { grep -q "^quillenmarsh: screenshot saved as $data/quillenmarsh-[0-9x-]*\.png and $data/quillenmarsh-[0-9x-]*\.png\$" "$work/first.err"; }
wait_for shot_said || fail "the screenshot's folder was not said: $(grep screenshot "$work/first.err")"
# Three steps softer, and a smaller window.
xdotool key --window "$window" ctrl+minus ctrl+minus ctrl+minus
wait_for setting "volume = 70" || fail "the volume was not kept: $(cat "$config" 2>&1)"
xdotool windowsize "$window" 640 480
wait_for setting "width = 640" || fail "the window's size was not kept: $(cat "$config")"
setting "height = 480" || fail "the window's height was not kept"
# Full screen covers the whole display even with no window manager to ask, and the
# window comes back as it was.
xdotool key --window "$window" F11
wait_for geometry_is 1366x768 || fail "full screen is $(geometry)"
wait_for setting "fullscreen = true" || fail "full screen was not kept"
xdotool key --window "$window" F11
wait_for geometry_is 640x480 || fail "the window came back $(geometry)"
wait_for setting "fullscreen = false" || fail "the window was not kept"
stop
[ "$(ls -A "$home" | tr '\n' ' ')" = ".config .local " ] ||
  fail "the home folder holds $(ls -A "$home")"

# The second start finds them again. A closed terminal (SIGHUP) ends it as SIGTERM does.
start second
wait_for geometry_is 640x480 || fail "the window came back $(geometry)"
stop_game HUP
setting "volume = 70" || fail "the volume was lost: $(cat "$config")"
! grep -q ignored "$work/second.err" || fail "the settings it wrote were not read back whole"

# A size larger than any display (kept from a larger monitor, or written by hand) opens
# at the default size with one line, where SDL would refuse it.
printf '[window]\nwidth = 16384\nheight = 12288\n' >"$config"
start huge
fits() {
  local size
  size=$(geometry)
  [ -n "$size" ] && [ "${size%x*}" -le 1366 ] && [ "${size#*x}" -le 768 ]
}
wait_for fits || fail "a window of $(geometry) on a 1366x768 display"
stop
grep -q "^quillenmarsh: a window of 16384x12288 is larger than any display here; opened at [0-9]*x[0-9]*\$" "$work/huge.err" ||
  fail "the size refused was not said: $(cat "$work/huge.err")"

# A damaged settings file is said once on stderr and the game starts all the same; a
# place off every display (a monitor since unplugged) puts the window in the middle.
printf '[window]\nwidth = 640\nheight = 480\nx = 5000\ny = 4000\nthis line is damaged\n[sound]\nvolume = loud\n' \
  >"$config"
start damaged
on_screen() {
  local at
  at=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p')
  read -r x y <<<"$at"
  [ -n "$x" ] && [ "$x" -ge 0 ] && [ "$x" -lt 1366 ] && [ "$y" -ge 0 ] && [ "$y" -lt 768 ]
}
wait_for on_screen || fail "the window stands off the display: $(xdotool getwindowgeometry "$window")"
stop
grep -q "quillenmarsh.ini: line 6 cannot be read, ignored" "$work/damaged.err" ||
  fail "the damaged line was not said"
grep -q 'volume wants 0 to 100, not "loud", ignored' "$work/damaged.err" ||
  fail "the bad volume was not said"
[ "$(grep -c ignored "$work/damaged.err")" -eq 2 ] || fail "said more than once"
# The X server going away (killed, or the session ending) keeps what a closed window
# keeps, here the run's replay, and ends the game with status 1 and one line.
(cd "$home" && exec "${run_env[@]}" "$game" --record "$work/lost.rpl") 2>"$work/lost.err" &
pid=$!
wait_for window_or_end || fail "lost: no window"
[ -n "$window" ] || fail "lost: the game ended before its window opened"
kill "$xvfb"
wait "$xvfb" 2>/dev/null || true
xvfb=""
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 1 ] || fail "a lost display gave status $status"
grep -q "^quillenmarsh: the display went away\$" "$work/lost.err" || fail "the lost display was not said"
grep -q "^end [0-9]* [0-9]* [0-9.]* stopped score" "$work/lost.rpl" 2>/dev/null ||
  fail "the run's replay was not kept: $(cat "$work/lost.rpl" 2>&1)"
echo "passed"
