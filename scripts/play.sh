#!/usr/bin/env bash
# Starts the built game (see run.sh). With a display: the window. Without: headless autoplay.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin/lanebeat
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
exec "$bin" demo "$@"
