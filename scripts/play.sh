#!/usr/bin/env bash
# Starts the built game (see run.sh), with the loopback content host for the songs that are
# not packaged. With a display: the window. Without: the headless autoplay.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin/lanebeat
host=build/bin/lanebeat-contenthost
if [ -x "$host" ]; then
  "$host" --root build/content/remote --port "${LANEBEAT_CONTENT_PORT:-8765}" >/dev/null 2>&1 &
  host_pid=$!
  trap 'kill "$host_pid" 2>/dev/null || true' EXIT
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$bin" "$@"
else
  "$bin" --headless --autoplay --plays 3 --json "$@"
fi
