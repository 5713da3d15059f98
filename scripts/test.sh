#!/usr/bin/env bash
# The whole test suite: set-up, build, then every ctest label (unit, integration, peer, screen).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --test-dir build --output-on-failure --no-tests=error -j "${LB_JOBS:-$(nproc)}" "$@"
