#!/usr/bin/env bash
# How the window game's pictures reach the screen, under Xvfb, side by side with the floor
# (quillenmarsh-window-floor: the least an SDL program does for the same work) in the same
# run: the interval between pictures, the time from a key to the picture that shows it
# (from the moment the program took it, and from the moment it was sent, which includes
# the wait for the frame that takes it), and the CPU and wake-ups while a game runs, each
# on its own X server so that neither waits for the other's.
#
# Usage: bench/frame_pacing.sh [GAME] [FLOOR] [SECONDS]
#   GAME     the game with its present log (default build-bench/quillenmarsh-paced)
#   FLOOR    the floor (default quillenmarsh-window-floor beside GAME)
#   SECONDS  how long the game is measured (default 60)
set -euo pipefail

game=$(realpath "${1:-build-bench/quillenmarsh-paced}")
floor=$(realpath "${2:-$(dirname "$game")/quillenmarsh-window-floor}")
seconds=${3:-60}
here=$(dirname "$(realpath "$0")")
source "$(dirname "$(realpath "$0")")/window_bench_kit.sh"
need_tools frame_pacing Xvfb xdotool python3 awk
need_binary frame_pacing game "$game"
need_binary frame_pacing floor "$floor"

work=$(mktemp -d)
pids=()
cleanup() {
  # Command substitutions run this too, as subshells; only the script itself cleans up.
  [ "$BASHPID" = "$$" ] || return 0
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# An X server of its own on a free display, which goes into ${1}_x.
start_x() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/$1.display" \
    2>"$work/$1.xvfb.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/$1.display" ] && break; sleep 0.05; done
  [ -s "$work/$1.display" ] || { echo "frame_pacing: Xvfb did not start" >&2; exit 1; }
  printf -v "${1}_x" ':%s' "$(cat "$work/$1.display")"
}
start_x game
start_x floor

window_of() {
  for _ in $(seq 100); do
    DISPLAY=$1 xdotool search --name "$2" 2>/dev/null | head -1 && return
    sleep 0.05
  done
  echo "frame_pacing: no window $2" >&2
  exit 1
}
keys() { DISPLAY=$1 xdotool key --window "$2" --delay 0 "${@:3}"; }
ticks() { process_ticks "$1"; }
switches() { process_switches "$1"; }
lines() { wc -l <"$1"; }

mkdir "$work/game"
cd "$work/game"
# A settings file of the player's own must not change the window measured.
DISPLAY=$game_x QM_PRESENT_LOG="$work/game.log" XDG_CONFIG_HOME="$work/config" "$game" \
  --windowed --scale 3 --scaling nearest 2>"$work/game.err" &
game_pid=$!
pids+=("$game_pid")
game_window=$(window_of "$game_x" '^Quillenmarsh$')
sleep 0.5
# Through the title with the cheat letter behind the key; the cheat moves then hold the
# ball on the ground for as long as the game is measured.
kill -STOP "$game_pid"
keys "$game_x" "$game_window" space z
kill -CONT "$game_pid"
sleep 4
keys "$game_x" "$game_window" 1
sleep 1.5
keys "$game_x" "$game_window" 1
sleep 0.5
keys "$game_x" "$game_window" K K K K K K K
sleep 1

DISPLAY=$floor_x QM_PRESENT_LOG="$work/floor.log" "$floor" --play 3 2>"$work/floor.err" &
floor_pid=$!
pids+=("$floor_pid")
floor_window=$(window_of "$floor_x" '^Quillenmarsh floor$')
sleep 1

hz=$(getconf CLK_TCK)
g_line=$(lines "$work/game.log"); f_line=$(lines "$work/floor.log")
g_ticks=$(ticks "$game_pid"); f_ticks=$(ticks "$floor_pid")
g_switches=$(switches "$game_pid"); f_switches=$(switches "$floor_pid")
t0=$(date +%s%N)
# A key to each every quarter second, the two turns apart so that they never coincide.
# The moment each key has gone to its X server is kept, to time it to its picture.
send() {
  keys "$1" "$2" "$3"
  date +%s%N >>"$work/$4.sent"
}
for _ in $(seq $((seconds * 2))); do
  send "$game_x" "$game_window" a game; send "$floor_x" "$floor_window" a floor; sleep 0.25
  send "$game_x" "$game_window" d game; send "$floor_x" "$floor_window" d floor; sleep 0.25
done
t1=$(date +%s%N)
g_ticks=$(($(ticks "$game_pid") - g_ticks)); f_ticks=$(($(ticks "$floor_pid") - f_ticks))
g_switches=$(($(switches "$game_pid") - g_switches))
f_switches=$(($(switches "$floor_pid") - f_switches))
g_end=$(lines "$work/game.log"); f_end=$(lines "$work/floor.log")

# SIGTERM ends the game at once with status 0.
term_start=$(date +%s%N)
kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
term_ms=$((($(date +%s%N) - term_start) / 1000000))

ns=$((t1 - t0))
cpu() {
  awk -v d="$1" -v hz="$hz" -v ns="$ns" 'BEGIN { printf "%.2f", 100 * d / hz / (ns / 1e9) }'
}
per_second() { awk -v n="$1" -v ns="$ns" 'BEGIN { printf "%.0f", n / (ns / 1e9) }'; }
game_figures=$(python3 "$here/pacing_figures.py" "$work/game.log" "$((g_line + 1))" "$g_end" \
  "$work/game.sent")
floor_figures=$(python3 "$here/pacing_figures.py" "$work/floor.log" "$((f_line + 1))" "$f_end" \
  "$work/floor.sent")
field() { tr ' ' '\n' <<<"$1" | awk -F= -v k="$2" '$1 == k { print $2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

printf '%-40s %14s %14s %8s\n' "over ${seconds} s of a game" game floor ratio
row() {
  printf '%-40s %14s %14s %8s\n' "$1" "$2" "$3" "$(ratio "${2%%[!0-9.]*}" "${3%%[!0-9.]*}")"
}
row "pictures" "$(field "$game_figures" presents)" "$(field "$floor_figures" presents)"
printf '%-40s %14s %14s\n' "fullest 1 ms bin of the intervals" \
  "$(field "$game_figures" peak)" "$(field "$floor_figures" peak)"
printf '%-40s %14s %14s\n' "next fullest bin" \
  "$(field "$game_figures" second)" "$(field "$floor_figures" second)"
row "intervals within 1 ms of 27.4627 ms, %" "$(field "$game_figures" near)" \
  "$(field "$floor_figures" near)"
row "intervals of two frames, %" "$(field "$game_figures" skipped)" \
  "$(field "$floor_figures" skipped)"
row "median |interval - 27.4627 ms|, ms" "$(field "$game_figures" median_off)" \
  "$(field "$floor_figures" median_off)"
row "p99 |interval - 27.4627 ms|, ms" "$(field "$game_figures" p99_off)" \
  "$(field "$floor_figures" p99_off)"
row "p99 off a whole number of frames, ms" "$(field "$game_figures" p99_grid)" \
  "$(field "$floor_figures" p99_grid)"
row "key taken to its picture p50, ms" "$(field "$game_figures" key_p50)" \
  "$(field "$floor_figures" key_p50)"
row "key taken to its picture p90, ms" "$(field "$game_figures" key_p90)" \
  "$(field "$floor_figures" key_p90)"
row "key sent to its picture p50, ms" "$(field "$game_figures" sent_p50)" \
  "$(field "$floor_figures" sent_p50)"
row "key sent to its picture p90, ms" "$(field "$game_figures" sent_p90)" \
  "$(field "$floor_figures" sent_p90)"
printf '%-40s %14s %14s\n' "keys whose frame changed nothing" \
  "$(field "$game_figures" unseen)/$(field "$game_figures" keys)" \
  "$(field "$floor_figures" unseen)/$(field "$floor_figures" keys)"
row "CPU, % of one core" "$(cpu "$g_ticks")" "$(cpu "$f_ticks")"
row "wake-ups (context switches) a second" "$(per_second "$g_switches")" \
  "$(per_second "$f_switches")"
printf '%-40s %14s\n' "SIGTERM to the end, status" "$term_ms ms, $status"
grep -v '^$' "$work/game.err" | sed 's/^/game: /' || true
[ "$status" -eq 0 ]
