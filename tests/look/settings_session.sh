#!/usr/bin/env bash
# A player opens the sensitivity slider from the settings, feels it on the ball (play does not
# start), drops it to the bottom; then the maximum-score export from the about page writes
# the same scores as the content build shipped; a language picked in the settings relabels
# the home screen behind them.
set -euo pipefail
bin=$1 content=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cat > "$data/session.script" <<'SCRIPT'
wait-scene MainGame
play perfect
tap-text HOME
wait-scene MainGame 30
tap setting
wait 1
tap SensitiveEntry
wait 1
expect-no SONGS
drag 540 1300 300 0 0.5
wait 0.5
drag 540 400 -700 0 0.5
wait 0.5
pref SensitiveValue
shot sensitive.png
tap ReturnBtn
wait 1
expect Sensitivity
tap AboutEntry
wait 1
tap AllPointBtn
wait 3
key Escape
wait 1
expect DRAG TO PLAY
tap setting
wait 1
tap LanguageEntry
wait 1
tap-text русский
wait 0.5
key Escape
wait 1
expect "ПОТЯНИ, ЧТОБЫ ИГРАТЬ"
expect ПЕСНИ
expect Задания
expect-no Missions
SCRIPT
out=$(cd "$data" && "$bin" --headless --script "$data/session.script" --data-dir "$data" --content-dir "$content" --json)
echo "$out"
grep -q '"pref":"SensitiveValue","value":1' <<<"$out"
python3 - "$data/AllPoint.json" "$content/Resources/Json/AllPoint.json" <<'PY'
import json, sys
game, shipped = (json.load(open(p)) for p in sys.argv[1:])
assert game == shipped, f"exported {game}\nshipped  {shipped}"
assert open(sys.argv[1]).read().endswith("}\n")
print(f"AllPoint.json: {len(game)} songs, as shipped")
PY
