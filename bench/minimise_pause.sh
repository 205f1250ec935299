#!/usr/bin/env bash
# A game minimised for 10 s under a window manager and restored stands where it was:
# the game's own screenshots (F12, which works while it is paused) from just after the
# window went down and after it came back are the same picture, the window stands still
# with "Paused" over it, and the next key lets the game go on.
#
# Usage: bench/minimise_pause.sh [GAME] [SHOTS_DIR]
#   SHOTS_DIR  keep the screenshots there
set -euo pipefail

game=$(realpath "${1:-build-bench/quillenmarsh}")
shots=${2:-}
source "$(dirname "$(realpath "$0")")/window_bench_kit.sh"
need_tools minimise_pause Xvfb openbox xdotool python3 cmp
need_binary minimise_pause game "$game"

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -z "$shots" ] || { mkdir -p "$shots"; cp "$work"/game/*.png "$shots"/ 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/screen" "$work/game"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -fbdir "$work/screen" -nolisten tcp \
  3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "minimise_pause: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

cd "$work/game"
# A settings file of the player's own must not change the window.
XDG_CONFIG_HOME="$work/config" "$game" --windowed --scale 2 2>"$work/game.err" &
pid=$!
pids+=("$pid")
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^Quillenmarsh$' 2>/dev/null | head -1) || true
  [ -n "$window" ] && break
  sleep 0.05
done
[ -n "$window" ] || { echo "minimise_pause: no window" >&2; exit 1; }
xdotool windowactivate --sync "$window"
keys() { xdotool key --window "$window" --delay 0 "$@"; }
# The newest screenshot the game saved, once it says so.
shot() {
  local before
  before=$(grep -c 'screenshot saved' "$work/game.err" || true)
  keys F12
  for _ in $(seq 100); do
    [ "$(grep -c 'screenshot saved' "$work/game.err" || true)" -gt "$before" ] && break
    sleep 0.05
  done
  # The second file is the screen's own 320x200 picture.
  grep 'screenshot saved' "$work/game.err" | tail -1 | sed 's/.* and //'
}
# The picture of the window's middle as it stands on the X screen.
screen_sum() { cksum <"$work/screen/Xvfb_screen0" | cut -d' ' -f1; }

sleep 0.5
kill -STOP "$pid"; keys space z; kill -CONT "$pid"
sleep 4
keys 1; sleep 1.5; keys 1; sleep 0.5
keys K K K K K K K
sleep 1
running_before=$(shot)
xdotool windowminimize --sync "$window"
sleep 0.3
down=$(shot)
sleep 10
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowmap --sync "$window"
sleep 0.5
# Before the next screenshot, whose notice over the picture goes by itself.
s0=$(screen_sum); sleep 0.5; s1=$(screen_sum)
back=$(shot)
keys x
sleep 0.5
resumed=$(shot)

# Pixels of two of the game's 8-bit screenshots that differ.
differ() {
  python3 - "$1" "$2" <<'PY'
import struct, sys, zlib
def pixels(path):
    data = open(path, 'rb').read()
    at, idat = 8, b''
    while at < len(data):
        n = struct.unpack('>I', data[at:at + 4])[0]
        if data[at + 4:at + 8] == b'IDAT':
            idat += data[at + 8:at + 8 + n]
        at += 12 + n
    return zlib.decompress(idat)
a, b = pixels(sys.argv[1]), pixels(sys.argv[2])
print(sum(x != y for x, y in zip(a, b)))
PY
}
fail=0
check() {
  printf '%-58s %s\n' "$1" "$2"
  [ "$3" = ok ] || fail=1
}
n=$(differ "$down" "$back")
check "restored after 10 s: pixels apart from when it went down" "$n" \
  "$([ "$n" -eq 0 ] && echo ok)"
n=$(differ "$running_before" "$down")
check "from the last picture before minimising (a frame or few)" "$n pixels" ok
check "restored window stands still until a key" \
  "$([ "$s0" = "$s1" ] && echo yes || echo no)" "$([ "$s0" = "$s1" ] && echo ok)"
n=$(differ "$back" "$resumed")
check "a key later the game has gone on" "$n pixels" "$([ "$n" -gt 0 ] && echo ok)"
kill -0 "$pid" 2>/dev/null && alive=yes || alive=no
check "the game still running" "$alive" "$([ "$alive" = yes ] && echo ok)"
exit "$fail"
