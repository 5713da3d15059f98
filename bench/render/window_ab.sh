#!/usr/bin/env bash
# Two builds side by side: the level mid-song in a 540 x 960 window, each build on its own
# virtual X display and its own two cores, both at once, the cores swapped every round. The
# machine's speed drifts within minutes, so builds run one after the other are hard to
# compare; run at once, two identical builds agree within about 6 %.
# Usage: bash bench/render/window_ab.sh OLD_LANEBEAT NEW_LANEBEAT [ROUNDS] [VAR=VALUE ...]
set -euo pipefail
old=$1; new=$2; rounds=${3:-4}; shift $(( $# < 3 ? $# : 3 ))
command -v Xvfb >/dev/null || { echo "Xvfb is missing (Debian: xvfb)" >&2; exit 1; }
[ "$(nproc)" -ge 4 ] || { echo "needs four cores" >&2; exit 1; }
tck=$(getconf CLK_TCK)
cpu_of() { awk '{print $14 + $15}' "/proc/$1/stat"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# one GAME CORES OUT [VAR=VALUE ...]: frames a second, the game's and the X server's CPU
one() {
  local game=$1 cores=$2 out=$3 display xpid gpid g0 x0 g1 x1 fps
  shift 3
  local fd="$work/fd.$out"
  mkfifo "$fd"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd" 2>/dev/null &
  xpid=$!
  read -r display <"$fd"
  rm -f "$fd"
  env "$@" DISPLAY=":$display" LANEBEAT_FPS=1 SDL_AUDIODRIVER=dummy taskset -c "$cores" "$game" screen level-visuals >"$work/$out.log" 2>&1 &
  gpid=$!
  sleep 6
  g0=$(cpu_of $gpid); x0=$(cpu_of $xpid)
  sleep 12
  g1=$(cpu_of $gpid); x1=$(cpu_of $xpid)
  kill $gpid; wait $gpid 2>/dev/null || true
  kill $xpid; wait $xpid 2>/dev/null || true
  fps=$(grep -o "[0-9.]* frames a second" "$work/$out.log" | tail -2 | awk '{s += $1; n++} END {if (n) printf "%.1f", s / n}')
  awk -v f="${fps:-0}" -v g=$((g1 - g0)) -v x=$((x1 - x0)) -v t="$tck" \
    'BEGIN {printf "%s frames a second, game %d%% CPU (%.1f ms a frame), X server %d%%", f, g * 100 / t / 12, (f > 0 ? g * 1000 / t / 12 / f : 0), x * 100 / t / 12}' >"$work/$out"
}
vars=("$@")
for r in $(seq "$rounds"); do
  if (( r % 2 )); then a=0,1; b=2,3; else a=2,3; b=0,1; fi
  one "$old" $a old "${vars[@]}" & one "$new" $b new "${vars[@]}" &
  wait
  echo "round $r: old $(cat "$work/old") | new $(cat "$work/new")"
done
