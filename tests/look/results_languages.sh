#!/usr/bin/env bash
# A whole level and its results screen in two languages other than English: the record label,
# the grade titles and the buttons are the language's own.
set -euo pipefail
bin=$1 content=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
check() {  # language, then the texts the results screen must show
  local lang=$1; shift
  {
    echo "wait-scene MainGame"
    echo "play perfect"
    for t in "$@"; do echo "expect \"$t\""; done
    echo "expect-no PERFECT"
    echo "shot results-$lang.png"
  } >"$data/$lang.script"
  (cd "$data" && "$bin" --headless --language "$lang" --script "$data/$lang.script" --data-dir "$data/$lang" --content-dir "$content" --json)
}
check Russian "НОВЫЙ РЕКОРД" "ИДЕАЛЬНО" "ОТЛИЧНО" "ДАЛЕЕ"
check Vietnamese "KỶ LỤC MỚI" "HOÀN HẢO" "TUYỆT" "TIẾP"
if [ -n "${LB_KEEP_SHOTS:-}" ]; then cp "$data"/results-*.png "$LB_KEEP_SHOTS"/; fi
