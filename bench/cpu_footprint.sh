#!/usr/bin/env bash
# What the real game costs in its window, under Xvfb: the time from exec to the title
# picture on screen, the CPU and the wake-ups while it waits at the title, the main menu
# and the play-again question and while a game runs, and its peak memory. The floor
# (quillenmarsh-window-floor, the least an SDL program does for the same waiting and the
# same frames) runs on an X server of its own and is measured over the same seconds.
#
# Usage: bench/cpu_footprint.sh [GAME] [SHOTS_DIR] [FLOOR]
#   GAME       the game binary (default build-bench/quillenmarsh)
#   SHOTS_DIR  keep a screenshot of every stage there
#   FLOOR      the floor (default quillenmarsh-window-floor beside GAME)
# QM_BENCH_SOUND=disk plays the sound through SDL's file device, so that rendering the
# sound is counted too (Xvfb machines rarely have a sound card). QM_BENCH_SCALING names
# the window's scaling (sharp, the default, nearest or integer) to compare their cost.
# QM_BENCH_RUNS is how many runs are made (3 unless told), each with X servers of its
# own; the ratios to the floor are printed with their goals and their range over the runs.
set -euo pipefail

game=$(realpath "${1:-build-bench/quillenmarsh}")
shots=${2:-}
floor=$(realpath "${3:-$(dirname "$game")/quillenmarsh-window-floor}")
seconds=10
runs=${QM_BENCH_RUNS:-3}
# The goals for playing, game / floor in the same run, and those of them the README says
# the game meets: a run that misses one of those fails the bench; the others are shown.
cpu_goal=1.1
wakes_goal=1.1
rss_goal=1.25
goals_met="wakes"
# More than this is not the game's frame but a fault: a wait that spins to its end (as one
# did while a deadline it slept to stayed behind it, 2.3 to 2.6 times the floor).
cpu_fault=1.5
source "$(dirname "$(realpath "$0")")/window_bench_kit.sh"
need_tools cpu_footprint Xvfb xdotool od awk
need_binary cpu_footprint game "$game"
need_binary cpu_footprint floor "$floor"
[ -z "$shots" ] || mkdir -p "$shots"

work=$(mktemp -d)
xvfb=""
floor_xvfb=""
pid=""
floor_pid=""
# Ends what a run started: the game, the floor and their X servers.
stop_run() {
  local p
  for p in "$pid" "$floor_pid" "$xvfb" "$floor_xvfb"; do
    [ -z "$p" ] || kill "$p" 2>/dev/null || true
  done
  for p in "$pid" "$floor_pid" "$xvfb" "$floor_xvfb"; do
    [ -z "$p" ] || wait "$p" 2>/dev/null || true
  done
  pid="" floor_pid="" xvfb="" floor_xvfb=""
}
cleanup() {
  stop_run
  rm -rf "$work"
}
trap cleanup EXIT

if [ "${QM_BENCH_SOUND:-}" = disk ]; then
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw"
fi

# Two X servers of their own for run $1, one for the game, one for the floor. Xvfb keeps
# the game's screen in a file, so the script reads pixels without asking the server.
start_servers() {
  run_dir="$work/run$1"
  mkdir -p "$run_dir/screen" "$run_dir/game"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -fbdir "$run_dir/screen" -nolisten tcp \
    3>"$run_dir/display" 2>"$run_dir/xvfb.log" &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$run_dir/display" ] && break; sleep 0.05; done
  [ -s "$run_dir/display" ] || { echo "cpu_footprint: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(cat "$run_dir/display")"
  screen="$run_dir/screen/Xvfb_screen0"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$run_dir/floor-display" \
    2>"$run_dir/floor-xvfb.log" &
  floor_xvfb=$!
  for _ in $(seq 100); do [ -s "$run_dir/floor-display" ] && break; sleep 0.05; done
  [ -s "$run_dir/floor-display" ] || { echo "cpu_footprint: Xvfb did not start" >&2; exit 1; }
  floor_display=":$(cat "$run_dir/floor-display")"
  # The XWD header: its size, the bytes of a row and the colour map before the pixels.
  read -r header_size bytes_per_line colours < <(
    od -An -tu4 --endian=big -N 80 "$screen" | tr -s ' \n' ' ' |
      awk '{ print $1, $13, $20 }')
  pixels=$((header_size + colours * 12))
  upper=$(row_offset 120)
  lower=$(row_offset 600)
}

# The floor waiting, or with --play playing; its window the game's size.
start_floor() {
  [ -z "$floor_pid" ] || { kill "$floor_pid"; wait "$floor_pid" 2>/dev/null || true; }
  DISPLAY=$floor_display "$floor" "$1" 3 2>>"$run_dir/floor.log" &
  floor_pid=$!
  sleep 1
}

# The window opens 960x720 in the middle of the 1280x1024 screen. The title picture is
# on screen once two rows across the window, one through the sky and one through the
# lake, are mostly no longer black.
row_offset() { echo $((pixels + ($1 + 152) * bytes_per_line + 160 * 4)); }
title_shown() {
  { od -An -v -tu4 -w4 -j "$upper" -N 3840 "$screen"
    od -An -v -tu4 -w4 -j "$lower" -N 3840 "$screen"; } |
    awk '$1 % 16777216 != 0 { lit++ } END { exit !(lit > NR / 2) }'
}

ticks() {
  process_cpu_ns "${1:-$pid}" 2>/dev/null || {
    echo "cpu_footprint: the game ended before its time" >&2
    exit 1
  }
}
switches() { process_switches "${1:-$pid}"; }
now_ns() { date +%s%N; }
hz=1000000000  # the counts are nanoseconds

# What the screen shows, as one checksum.
picture() { cksum <"$screen" | cut -d' ' -f1; }
percent() {
  awk -v d="$1" -v hz="$hz" -v ns="$2" 'BEGIN { printf "%.2f", 100 * d / hz / (ns / 1e9) }'
}
per_second() { awk -v n="$1" -v ns="$2" 'BEGIN { printf "%.1f", n / (ns / 1e9) }'; }

# From `begin` to `finish`: the CPU of one core in per cent and the wake-ups a second of
# the game and of the floor, from the kernel's counts for the processes.
begin() {
  t0=$(now_ns); n0=$(ticks); w0=$(switches); fn0=$(ticks "$floor_pid"); fw0=$(switches "$floor_pid")
}
finish() {
  local ns=$(($(now_ns) - t0))
  echo "$(percent "$(($(ticks) - n0))" "$ns") $(per_second "$(($(switches) - w0))" "$ns")" \
    "$(percent "$(($(ticks "$floor_pid") - fn0))" "$ns")" \
    "$(per_second "$(($(switches "$floor_pid") - fw0))" "$ns")"
}

# $seconds of waiting. A wait that is one shows the same picture from start to end.
measure_wait() {
  local p0
  p0=$(picture); begin
  sleep "$seconds"
  finish
  [ "$(picture)" = "$p0" ] || { echo "cpu_footprint: the screen moved during $1" >&2; exit 1; }
}

keys() { xdotool key --window "$window" --delay 0 "$@"; }
# Screenshots of the stages of the first run.
shot() {
  [ -z "$shots" ] || [ "$run" -ne 1 ] || import -window root "$shots/$1.png" 2>/dev/null ||
    echo "cpu_footprint: no screenshot of $1 (ImageMagick's import is missing)" >&2
}
# A game that is still running moves its bricks between any two looks.
still_playing() {
  local p0
  p0=$(picture); sleep 0.2
  [ "$(picture)" != "$p0" ] || { echo "cpu_footprint: the game is not running" >&2; exit 1; }
}
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v < limit) ? "ok" : "OVER" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
frames_a_second=$(awk 'BEGIN { printf "%.3f", 1193180 / (16 * 2048) }')
over_limits=0

# One run: the game from its start to the "n" that ends it, the floor beside it; its
# figures printed, and its ratios added to $work/ratios.
one_run() {
  run=$1
  start_servers "$run"
  start_floor --wait
  cd "$run_dir/game"
  local start
  start=$(now_ns)
  # A settings file of the player's own must not move or resize the window the script reads.
  XDG_CONFIG_HOME="$run_dir/config" "$game" --windowed --scale 3 \
    --scaling "${QM_BENCH_SCALING:-sharp}" 2>"$run_dir/game.log" &
  pid=$!
  local title_ms=""
  for _ in $(seq 2000); do
    if title_shown; then
      title_ms=$((($(now_ns) - start) / 1000000))
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
  done
  if [ -z "$title_ms" ]; then
    echo "cpu_footprint: the title picture never showed" >&2
    cat "$run_dir/game.log" >&2
    exit 1
  fi
  window=$(xdotool search --name '^Quillenmarsh$' | head -1)
  shot title
  sleep 0.5
  local title menu play again
  title=$(measure_wait "the title")

  # Through the title with the cheat letter behind the key, so that the calibration reads
  # it and the cheat moves can hold the ball on the ground for as long as the game is
  # measured. The calibration takes a few milliseconds, less than xdotool may need from
  # one key to the next, so the game is stopped while both are typed.
  kill -STOP "$pid"
  keys space z
  kill -CONT "$pid"
  sleep 4
  shot menu
  menu=$(measure_wait "the main menu")

  keys 1
  sleep 1.5
  keys 1
  sleep 0.5
  keys K K K K K K K
  sleep 1
  shot game
  still_playing
  start_floor --play
  floor_keys() { DISPLAY=$floor_display xdotool key --window "$floor_window" --delay 0 "$@"; }
  floor_window=$(DISPLAY=$floor_display xdotool search --name '^Quillenmarsh floor$' | head -1)
  begin
  for _ in $(seq $((seconds * 2))); do
    keys a; floor_keys a; sleep 0.25
    keys d; floor_keys d; sleep 0.25
  done
  play=$(finish)
  local floor_rss_kb
  floor_rss_kb=$(awk '/VmHWM/ { print $2 }' "/proc/$floor_pid/status")
  still_playing
  start_floor --wait
  shot game-end

  # "J" lifts the ball off the ground into the floor line: game over, the tune, the final
  # score, then the question.
  keys J
  sleep 2
  keys Return
  sleep 3
  keys Return
  sleep 2
  shot play-again
  again=$(measure_wait "the play-again question")
  local rss_kb threads
  rss_kb=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
  threads=$(ls "/proc/$pid/task" | wc -l)

  # The game may be gone before the key is let go.
  keys n 2>/dev/null || true
  local status=0
  wait "$pid" || status=$?
  pid=""
  cd "$work"

  echo "run $run of $runs (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  printf '%-36s %8s   %s\n' "exec to title picture on screen" "$title_ms ms" \
    "$(verdict "$title_ms" 200) (limit 200 ms)"
  # One stretch: the game's CPU and wake-ups, the floor's beside them, the CPU's limit.
  stretch() {
    local cpu wakes floor_cpu floor_wakes
    read -r cpu wakes floor_cpu floor_wakes <<<"$2"
    printf '%-36s %8s %9s   %-4s (limit %s %%)   floor %s %%, %s/s\n' "$1" "$cpu %" \
      "$wakes/s" "$(verdict "$cpu" "$3")" "$3" "$floor_cpu" "$floor_wakes"
  }
  echo "                                          CPU  wake-ups"
  stretch "waiting at the title picture" "$title" 1
  stretch "waiting at the main menu" "$menu" 1
  stretch "playing" "$play" 5
  stretch "waiting at the play-again question" "$again" 1
  printf '%-36s %8s   %s\n' "peak RSS" "$((rss_kb / 1024)) MB" \
    "$(verdict "$rss_kb" $((60 * 1024))) (limit 60 MB)"
  printf '%-36s %8s\n' "threads" "$threads"
  printf '%-36s %8s   %s\n' "exit status after \"n\"" "$status" \
    "$([ "$status" -eq 0 ] && echo ok || echo WRONG)"
  echo "(CPU in per cent of one core and wake-ups, the context switches of every thread, a" \
    "second, over ${seconds} s each; sound: ${SDL_AUDIODRIVER:-the default device, if any})"
  grep -v '^$' "$run_dir/game.log" | sed 's/^/game: /' || true

  # The floor must be the least a program can do for a frame: one sleep to the frame's
  # deadline and one answer from the X server (two wake-ups), about 0.14 ms of CPU here.
  # A floor that spins, as one that waited in whole milliseconds did (0.6 to 0.74 ms and
  # three wake-ups a frame), would flatter the game.
  local play_cpu play_wakes floor_cpu floor_wakes floor_ms floor_per_frame
  read -r play_cpu play_wakes floor_cpu floor_wakes <<<"$play"
  floor_ms=$(awk -v c="$floor_cpu" -v f="$frames_a_second" 'BEGIN { printf "%.3f", c * 10 / f }')
  floor_per_frame=$(awk -v w="$floor_wakes" -v f="$frames_a_second" \
    'BEGIN { printf "%.2f", w / f }')
  printf '%-36s %8s   %s\n' "floor's CPU a frame" "$floor_ms ms" \
    "$(verdict "$floor_ms" 0.3) (limit 0.3 ms)"
  printf '%-36s %8s   %s\n' "floor's wake-ups a frame" "$floor_per_frame" \
    "$(verdict "$floor_per_frame" 2.2) (limit 2.2)"
  printf '%-36s CPU %s, wake-ups %s, peak RSS %s (%s MB against %s MB)\n' \
    "playing, game / floor" "$(ratio "$play_cpu" "$floor_cpu")" \
    "$(ratio "$play_wakes" "$floor_wakes")" "$(ratio "$rss_kb" "$floor_rss_kb")" \
    "$((rss_kb / 1024))" "$((floor_rss_kb / 1024))"
  echo
  [ "$(verdict "$floor_ms" 0.3)" = ok ] && [ "$(verdict "$floor_per_frame" 2.2)" = ok ] ||
    { echo "cpu_footprint: the floor does more than a floor must" >&2; exit 1; }
  [ "$(verdict "$(ratio "$play_cpu" "$floor_cpu")" "$cpu_fault")" = ok ] || {
    echo "cpu_footprint: playing takes more than $cpu_fault times the floor's CPU" >&2
    over_limits=1
  }
  echo "$(ratio "$play_cpu" "$floor_cpu") $(ratio "$play_wakes" "$floor_wakes")" \
    "$(ratio "$rss_kb" "$floor_rss_kb") $play_cpu $floor_cpu $play_wakes $floor_wakes" \
    "$floor_ms $((rss_kb / 1024)) $((floor_rss_kb / 1024))" >>"$work/ratios"

  local v
  for v in "$title_ms:200" "${title%% *}:1" "${menu%% *}:1" "${play%% *}:5" \
           "${again%% *}:1" "$rss_kb:$((60 * 1024))"; do
    [ "$(verdict "${v%%:*}" "${v##*:}")" = ok ] || over_limits=1
  done
  [ "$status" -eq 0 ] || over_limits=1
  stop_run
}

for r in $(seq "$runs"); do one_run "$r"; done

# The range of column $1 of the runs' ratios, as "low to high".
range() {
  awk -v c="$1" '{ v = $c + 0; if (NR == 1 || v < lo) lo = v; if (NR == 1 || v > hi) hi = v }
    END { if (lo == hi) print lo; else print lo " to " hi }' "$work/ratios"
}
highest() { awk -v c="$1" 'NR == 1 || $c + 0 > hi { hi = $c + 0 } END { print hi }' "$work/ratios"; }
missed=0
echo "playing, game / floor in the same run, over $runs runs:"
goal() {
  local name=$1 column=$2 limit=$3 what=$4 met="not claimed" worst state
  case " $goals_met " in *" $name "*) met="claimed" ;; esac
  worst=$(highest "$column")
  if awk -v w="$worst" -v l="$limit" 'BEGIN { exit !(w <= l) }'; then
    state="held in every run"
  elif [ "$met" = claimed ]; then
    state="MISSED"
    missed=1
  else
    state="not met (the README does not claim it)"
  fi
  printf '  %-10s %-14s goal at most %-5s %s\n' "$what" "$(range "$column")" "$limit" "$state"
}
goal cpu 1 "$cpu_goal" CPU
goal wakes 2 "$wakes_goal" wake-ups
goal rss 3 "$rss_goal" "peak RSS"
printf '  game CPU %s %% against %s %%, wake-ups %s/s against %s/s, floor %s ms a frame,' \
  "$(range 4)" "$(range 5)" "$(range 6)" "$(range 7)" "$(range 8)"
printf ' peak RSS %s MB against %s MB\n' "$(range 9)" "$(range 10)"
[ "$over_limits" -eq 0 ] && [ "$missed" -eq 0 ]
