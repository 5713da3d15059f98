#!/usr/bin/env bash
# The SIGKILL storm: kills the game KILLS times (default 100) at moments spread over start-up,
# levels, results screens and downloads (the cache is emptied now and then, so songs and
# covers are fetched again), starting it again each time on the same data folder. After every
# kill `lanebeat check-data` must find the folder whole (totals agree with their parts, no
# temporary, partial or set-aside file, the store opens) and no committed value lost.
#   bash scripts/kill_storm.sh [KILLS] [SEED]        (LB_BUILD_DIR: the build, default build/)
set -euo pipefail
kills=${1:-100}
seed=${2:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LB_BUILD_DIR:-$root/build}
game="$build/bin/lanebeat"
content="$build/content"
[[ -x "$game" ]] || { echo "kill_storm: no game at $game (build first)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/lanebeat-storm-XXXXXX")
trap 'rm -rf "$work"' EXIT
data="$work/data"
values="$work/values.json"
RANDOM=$seed
failed=0
for ((i = 1; i <= kills; i++)); do
  # Every tenth start finds an empty cache: downloads run under the kill too.
  if ((i % 10 == 0)); then rm -rf "$data/Download"; fi
  # 0 to 3 s covers start-up, a level and its results screen of a headless run.
  delay=$(printf '%d.%03d' $((RANDOM % 3)) $((RANDOM % 1000)))
  "$game" --headless --autoplay --plays 1000 --json --seed "$i" --data-dir "$data" --content-dir "$content" \
    >/dev/null 2>&1 &
  pid=$!
  sleep "$delay"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # The next start cleans what the kill interrupted; then the folder must be whole.
  "$game" --headless --frames 5 --data-dir "$data" --content-dir "$content" >/dev/null 2>&1 || true
  if ! problems=$("$game" check-data --data-dir "$data" --since "$values"); then
    echo "kill $i after ${delay}s:"
    echo "$problems" | sed 's/^/  /'
    failed=$((failed + 1))
    # Go on from whatever the check left, so one fault does not hide the next.
    rm -f "$values"
  fi
done
played=$(sed -n 's/.*"played":\([0-9]*\).*/\1/p' "$values" 2>/dev/null || true)
echo "kill_storm: $kills kills, $failed with problems, ${played:-0} songs settled"
((failed == 0))
