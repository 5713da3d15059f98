#!/usr/bin/env bash
# Installs what is missing, configures and builds lanebeat (release preset, build/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ ! -f build/build.ninja ]; then
  cmake --preset release
fi
jobs="${LB_JOBS:-$(nproc)}"
cmake --build build -j "$jobs"
