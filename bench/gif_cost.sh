#!/usr/bin/env bash
# What --gif costs: the runner plays a minute of level-5 games (bench/games_for_a_minute.keys,
# four games back to back, each steered until it is lost, against a best score none of
# them beats) with and without --gif, in turns, and prints each pair's times, their
# ratio and the GIF's size.
# Usage: bench/gif_cost.sh RUNNER [ROUNDS]
set -euo pipefail

runner="$1"
rounds="${2:-5}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

run() {  # run NAME [ARGS...]: seconds of wall time of one run in a fresh folder
  local dir="$work/$1"
  shift
  rm -rf "$dir"
  mkdir "$dir"
  printf 'Bob             999999   ' >"$dir/BrickDat.brk"
  local start end
  start=$(date +%s.%N)
  "$runner" --dir "$dir" --keys "@$here/games_for_a_minute.keys" --until 64 "$@" >/dev/null ||
    [ $? -eq 124 ]
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

echo "round  without-gif-s  with-gif-s  ratio"
ratios=()
for ((i = 1; i <= rounds; ++i)); do
  plain=$(run plain)
  movie=$(run movie --gif "$work/minute.gif")
  ratio=$(awk -v a="$plain" -v b="$movie" 'BEGIN { printf "%.6f\n", b / a }')
  ratios+=("$ratio")
  printf '%5d  %13.3f  %10.3f  %5.2f\n' "$i" "$plain" "$movie" "$ratio"
done
printf 'ratio from %.2f to %.2f over %d rounds; the GIF of the minute: %d bytes\n' \
  "$(printf '%s\n' "${ratios[@]}" | sort -g | head -1)" \
  "$(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)" "$rounds" \
  "$(stat -c %s "$work/minute.gif")"
