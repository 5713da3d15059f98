#!/usr/bin/env bash
# Installs what is missing, configures and builds lanebeat (release preset, build/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ ! -f build/build.ninja ]; then
  extra=()
  # CI's clean build skips debug information: a quarter less compile time on a small machine.
  if [ "${LB_NO_DEBUG_INFO:-}" = 1 ]; then
    extra=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG")
  fi
  cmake --preset release "${extra[@]}"
fi
jobs="${LB_JOBS:-$(nproc)}"
cmake --build build -j "$jobs"
