#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan and UBSan) and runs every fuzz target for
# SECONDS (default 60) from its seed corpus, then prints each target's runs, speed and crashes.
# New inputs go to build/fuzz/corpus/TARGET (the seeds in the tree stay as they are); a crash
# leaves its input in build/fuzz/crashes/. Exit 1 when any target crashed.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
# LB_FUZZ_RUNS=N runs each target N times in all instead (SECONDS 0: no time limit), shared by
# LB_FUZZ_PROCS processes (default 1) on the one corpus; runs and speed are their sums.
set -euo pipefail
seconds=${1:-60}
runs=${LB_FUZZ_RUNS:-}
procs=${LB_FUZZ_PROCS:-1}
shift || true
cd "$(dirname "$0")/.."
if [[ ! -f build/fuzz/build.ninja ]]; then
  cmake --preset fuzz >/dev/null
fi
cmake --build build/fuzz -- -j "${LB_JOBS:-$(nproc)}" >/dev/null
list=build/fuzz/fuzz_targets.txt
[[ -s $list ]] || { echo "fuzz: no targets listed in $list" >&2; exit 2; }
mkdir -p build/fuzz/corpus build/fuzz/crashes build/fuzz/logs
status=0
printf '%-24s %12s %10s %8s\n' target runs runs/s crashes
while IFS=$'\t' read -r target seeds; do
  if (($# > 0)) && [[ " $* " != *" $target "* ]]; then continue; fi
  corpus=build/fuzz/corpus/$target
  mkdir -p "$corpus"
  args=("$corpus")
  [[ -d $seeds ]] && args+=("$seeds")
  before=$(find build/fuzz/crashes -name "$target-*" | wc -l)
  limit=()
  if [[ -z $runs || $seconds -gt 0 ]]; then limit+=(-max_total_time="$seconds"); fi
  if [[ -n $runs ]]; then limit+=(-runs=$((runs / procs))); fi
  logs=()
  for ((p = 0; p < procs; ++p)); do
    if ((p == 0)); then logs+=("build/fuzz/logs/$target.log"); else logs+=("build/fuzz/logs/$target.$p.log"); fi
    # Timeouts and out-of-memory count as crashes.
    "build/fuzz/bin/$target" "${limit[@]}" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="build/fuzz/crashes/$target-" "${args[@]}" >"${logs[p]}" 2>&1 &
  done
  wait
  log=${logs[0]}
  done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "${logs[@]}" | awk '{n += $1; c++} END {if (c) print n}')
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "${logs[@]}" | awk '{n += $1; c++} END {if (c) print n}')
  crashes=$(($(find build/fuzz/crashes -name "$target-*" | wc -l) - before))
  printf '%-24s %12s %10s %8s\n' "$target" "${done_runs:-?}" "${speed:-?}" "$crashes"
  if ((crashes > 0)) || [[ -z $done_runs ]]; then
    status=1
    echo "  see $log" >&2
  fi
done <"$list"
exit $status
