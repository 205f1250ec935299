# What the window tests share, sourced after `set -euo pipefail`: a work folder that goes
# with the script, a failure that shows every program's stderr, a patient poll, and an X
# server of the script's own.
#
#   window_kit NAME   skips (77) without Xvfb or xdotool, makes $work, sets the clean-up
#   start_xvfb SIZE   an Xvfb of SIZE (e.g. 1366x768x24) on a display nobody has: DISPLAY
#   start_window_manager  openbox on that display, standing once it has named itself
#   setting LINE      true when the settings file $config has LINE (a grep pattern)
#   wait_for CMD...   polls CMD every 50 ms for up to $limit seconds (default 30)
#   fail MESSAGE      says it with the programs' stderr and stdout, and exits 1
#   game_env HOME     $run_env: how to run the game with HOME as its home and no sound card
#   window_or_end     true once the game's window stands ($window), or the game ($pid) ended
#   stop_game [SIG]   SIGTERM (or SIG) to the game ($pid), which must end with status 0
# $pid, when set, is the game under test: the clean-up ends it with the X server.

window_kit() {
  local tool
  for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
  done
  work=$(mktemp -d "${TMPDIR:-/tmp}/qm-$1-XXXXXX")
  xvfb=""
  pid=""
  trap window_kit_cleanup EXIT
}

window_kit_cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  [ -z "${manager:-}" ] || kill "$manager" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}

fail() {
  echo "FAILED: $*" >&2
  local f
  for f in "$work"/*.err "$work"/*.out; do
    [ -f "$f" ] && sed "s|^|$(basename "$f"): |" "$f" >&2
  done
  exit 1
}

# Generous, since the machine may be busy with other builds, and as quick as the game
# when it is not.
wait_for() {
  local tries=$((${limit:-30} * 20))
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.05; done
  return 1
}

# Xvfb picks the free display itself and tells it on fd 3, so two runs never meet on
# one. -noreset keeps the server as it is when its last client goes: a server resetting
# between two starts of the game refuses the second one's connection.
start_xvfb() {
  Xvfb -displayfd 3 -noreset -screen 0 "$1" -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
  xvfb=$!
  wait_for test -s "$work/display" || fail "no Xvfb started: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(cat "$work/display")"
}

# A window manager that follows the desktop's rules names itself on the root window.
start_window_manager() {
  openbox --sm-disable --config-file /dev/null >"$work/openbox.out" 2>"$work/openbox.log" &
  manager=$!
  managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  wait_for managed || fail "openbox did not start: $(cat "$work/openbox.log")"
}

setting() { grep -q "^$1\$" "$config" 2>/dev/null; }

game_env() {
  # SDL's D-Bus link keeps a buffer to the end; it is not the game's.
  export LSAN_OPTIONS="suppressions=$(dirname "${BASH_SOURCE[0]}")/lsan.supp:${LSAN_OPTIONS:-}"
  run_env=(env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_RUNTIME_DIR HOME="$1"
           SDL_AUDIODRIVER=dummy)
  window=""
}

stop_game() {
  kill -"${1:-TERM}" "$pid"
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the game ended with status $status"
}

window_or_end() {
  window=$(xdotool search --name '^Quillenmarsh$' 2>/dev/null | head -1)
  [ -n "$window" ] || ! kill -0 "$pid" 2>/dev/null
}
