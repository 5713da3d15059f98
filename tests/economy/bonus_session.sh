#!/usr/bin/env bash
# A player claims today's bonus from the home screen, sees the balance grow by the day's
# coins, and finds it claimed after a restart.
set -euo pipefail
bin=$1 content=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cat > "$data/claim.script" <<'SCRIPT'
wait-scene MainGame
wait 1
pref coinNum
tap BonusEntry
wait 1
expect Day
tap ReceiveBtn
wait 4
pref coinNum
pref loginDays
SCRIPT
cat > "$data/again.script" <<'SCRIPT'
wait-scene MainGame
wait 1
tap BonusEntry
wait 1
expect Claimed
pref loginDays
pref coinNum
SCRIPT
first=$("$bin" --headless --script "$data/claim.script" --data-dir "$data" --content-dir "$content" --json)
echo "$first"
# A first run's balance is the default 200 (nothing stored yet).
grep -q '"pref":"coinNum","value":null' <<<"$first"
grep -q '"pref":"coinNum","value":280' <<<"$first"
grep -q '"pref":"loginDays","value":"1f"' <<<"$first"
again=$("$bin" --headless --script "$data/again.script" --data-dir "$data" --content-dir "$content" --json)
echo "$again"
grep -q '"pref":"loginDays","value":"1f"' <<<"$again"
grep -q '"pref":"coinNum","value":280' <<<"$again"
printf 'wait-scene MainGame\nwait 1\ntap BonusEntry\nwait 1\ndump\n' > "$data/look.script"
if grep -q '"name":"ReceiveBtn"' <<<"$("$bin" --headless --script "$data/look.script" --data-dir "$data" --content-dir "$content" --json)"; then
  echo "the claim button shows after the claim"; exit 1
fi
