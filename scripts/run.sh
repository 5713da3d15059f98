#!/usr/bin/env bash
# Runs the game: a window when there is a display, else the headless autoplay demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec bash scripts/play.sh "$@"
