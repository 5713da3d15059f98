#!/usr/bin/env bash
# Two builds side by side: the level mid-song in a 540 x 960 window, each build on its own
# virtual X display and its own two cores, both at once, the cores swapped every round. The
# machine's speed drifts within minutes, so builds run one after the other are hard to
# compare; run at once, two identical builds agree within about 6 %.
# Usage: bash bench/render/window_ab.sh OLD_LANEBEAT NEW_LANEBEAT [ROUNDS] [VAR=VALUE ...]
# The two core sets are CORES_A and CORES_B (0,1 and 2,3 unless set), so a comparison can
# keep clear of other work on the machine.
set -euo pipefail
old=$1; new=$2; rounds=${3:-4}; shift $(( $# < 3 ? $# : 3 ))
command -v Xvfb >/dev/null || { echo "Xvfb is missing (Debian: xvfb)" >&2; exit 1; }
[ "$(nproc)" -ge 4 ] || { echo "needs four cores" >&2; exit 1; }
source "$(dirname "$0")/level_window_lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# one GAME CORES OUT [VAR=VALUE ...]: one side of a round, written to $work/OUT
one() {
  local game=$1 cores=$2 out=$3
  shift 3
  level_window "$work/$out.log" 6 12 "$game" "$cores" "$@"
  awk -v f="${fps:-0}" -v g="$game_pct" -v x="$x_pct" \
    'BEGIN {printf "%s frames a second, game %d%% CPU (%.1f ms a frame), X server %d%%", f, g, (f > 0 ? g * 10 / f : 0), x}' >"$work/$out"
}
vars=("$@")
for r in $(seq "$rounds"); do
  if (( r % 2 )); then a=${CORES_A:-0,1}; b=${CORES_B:-2,3}; else a=${CORES_B:-2,3}; b=${CORES_A:-0,1}; fi
  one "$old" $a old "${vars[@]}" & one "$new" $b new "${vars[@]}" &
  wait
  echo "round $r: old $(cat "$work/old") | new $(cat "$work/new")"
done
