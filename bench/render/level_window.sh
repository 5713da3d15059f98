#!/usr/bin/env bash
# The level mid-song with its visuals: frames a second and CPU in a 540 x 960 window on a
# virtual X display (Xvfb), sampled from 10 s to 30 s after the start, then the headless
# frame time at 1080 x 1920 (the wall and CPU time of 300 more frames). Machines are noisy:
# run it a few times and take the median. Usage: bash bench/render/level_window.sh [LANEBEAT]
set -euo pipefail
game=${1:-build/bin/lanebeat}
command -v Xvfb >/dev/null || { echo "Xvfb is missing (Debian: xvfb)" >&2; exit 1; }
tck=$(getconf CLK_TCK)
cpu_of() { awk '{print $14 + $15}' "/proc/$1/stat"; }
log=$(mktemp)
fd=$(mktemp -u)
mkfifo "$fd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd" 2>/dev/null &
xpid=$!
read -r display <"$fd"
rm -f "$fd"
trap 'kill $xpid 2>/dev/null; rm -f "$log"' EXIT
DISPLAY=":$display" LANEBEAT_FPS=1 SDL_AUDIODRIVER=dummy "$game" screen level-visuals >"$log" 2>&1 &
gpid=$!
sleep 10
g0=$(cpu_of $gpid); x0=$(cpu_of $xpid)
sleep 20
g1=$(cpu_of $gpid); x1=$(cpu_of $xpid)
kill $gpid; wait $gpid 2>/dev/null || true
renderer=$(grep -o "frames a second ([a-z]*" "$log" | tail -1 | sed 's/.*(//')
fps=$(grep -o "[0-9.]* frames a second" "$log" | tail -4 | awk '{s += $1; n++} END {if (n) printf "%.1f", s / n}')
echo "window 540x960 ($renderer): ${fps:-?} frames a second, game $(( (g1 - g0) * 100 / tck / 20 ))% CPU, X server $(( (x1 - x0) * 100 / tck / 20 ))% CPU"
run() { /usr/bin/time -f "%e %U %S" env SDL_AUDIODRIVER=dummy "$game" screen level-visuals --screenshot "$log.png" --settle "$1" 2>&1 >/dev/null | tail -1; }
a=($(run 30)); b=($(run 330))
rm -f "$log.png"
awk -v a0="${a[0]}" -v a1="${a[1]}" -v a2="${a[2]}" -v b0="${b[0]}" -v b1="${b[1]}" -v b2="${b[2]}" \
  'BEGIN {printf "headless 1080x1920: %.1f ms a frame, %.1f ms CPU a frame\n", (b0 - a0) * 1000 / 300, (b1 + b2 - a1 - a2) * 1000 / 300}'
