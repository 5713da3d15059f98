#!/usr/bin/env bash
# The level mid-song with its visuals: frames a second and CPU in a 540 x 960 window on a
# virtual X display (Xvfb), sampled from 10 s to 30 s after the start, then the headless
# frame time at 1080 x 1920 (the wall and CPU time of 300 more frames). Machines are noisy:
# run it a few times and take the median. Usage: bash bench/render/level_window.sh [LANEBEAT]
set -euo pipefail
game=${1:-build/bin/lanebeat}
command -v Xvfb >/dev/null || { echo "Xvfb is missing (Debian: xvfb)" >&2; exit 1; }
source "$(dirname "$0")/level_window_lib.sh"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
level_window "$log" 10 20 "$game" ""
echo "window 540x960 ($renderer): ${fps:-?} frames a second, game ${game_pct}% CPU, X server ${x_pct}% CPU"
run() { /usr/bin/time -f "%e %U %S" env SDL_AUDIODRIVER=dummy "$game" screen level-visuals --screenshot "$log.png" --settle "$1" 2>&1 >/dev/null | tail -1; }
a=($(run 30)); b=($(run 330))
rm -f "$log.png"
awk -v a0="${a[0]}" -v a1="${a[1]}" -v a2="${a[2]}" -v b0="${b[0]}" -v b1="${b[1]}" -v b2="${b[2]}" \
  'BEGIN {printf "headless 1080x1920: %.1f ms a frame, %.1f ms CPU a frame\n", (b0 - a0) * 1000 / 300, (b1 + b2 - a1 - a2) * 1000 / 300}'
