#!/usr/bin/env bash
# A player opens the speaker calibration from the settings, taps along and leaves it stored.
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
tap CalibrateEntry
wait 1
expect Tap each time you hear a click
wait 2
tap TapArea
wait 0.5
tap TapArea
wait 0.5
tap TapArea
wait 10
expect FINE-TUNE
pref audioOffsetMs
tap CalibrateDone
wait 1
expect-no Tap each time you hear a click
SCRIPT
out=$("$bin" --headless --script "$data/session.script" --data-dir "$data" --content-dir "$content" --json)
echo "$out"
grep -Eq '"pref":"audioOffsetMs","value":-?[0-9]+' <<<"$out"
