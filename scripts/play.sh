#!/usr/bin/env bash
# Starts the built game (see run.sh). Songs and covers that are not packaged come from the
# packaged remote folder unless LANEBEAT_CONTENT_URL names a content host. With a display:
# the window. Without: the headless autoplay.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin/lanebeat
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$bin" "$@"
else
  "$bin" --headless --autoplay --plays 3 --json "$@"
fi
