#!/usr/bin/env bash
# A player imports a song of their own, finds it under "My songs" in the song hall and plays it.
set -euo pipefail
bin=$1 content=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$bin" import "$content/aa/songs/EN005.ogg" --title "My Own Track" --artist Me --data-dir "$data" --content-dir "$content"
cat > "$data/session.script" <<'SCRIPT'
wait-scene MainGame
play perfect
tap-text HOME
wait-scene MainGame 30
tap music
wait 1
tap "Navigation/My songs"
wait 1
expect My Own Track
tap Playbtn 0
wait-scene LoadingGame 5
wait-scene MainGame 60
play perfect
SCRIPT
out=$("$bin" --headless --script "$data/session.script" --data-dir "$data" --content-dir "$content" --json)
echo "$out"
grep -q '"musicId":"MY001","if_success":true' <<<"$out"
grep -q '"misses":0' <<<"$(grep MY001 <<<"$out")"
