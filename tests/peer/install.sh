#!/usr/bin/env bash
# Installs the peers of package.json with npm into DIR/node_modules (the build tree), once
# per change of package.json. Never into the source tree.
set -euo pipefail
dir=$1
src="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$dir"
stamp="$dir/node_modules/.lanebeat-stamp"
want=$(sha256sum "$src/package.json" | cut -d' ' -f1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then exit 0; fi
if ! command -v npm >/dev/null || ! command -v node >/dev/null; then
  echo "the peer tests need node and npm (bash scripts/setup.sh installs them)" >&2
  exit 1
fi
cp "$src/package.json" "$dir/package.json"
# A lock of the build tree's own; the versions themselves are pinned in package.json.
(cd "$dir" && npm install --no-audit --no-fund --loglevel=error --omit=dev)
echo "$want" > "$stamp"
