#!/usr/bin/env bash
# Installs the Debian packages lanebeat builds and runs with. Safe to run again: it only
# installs what is missing. As non-root it prints the one apt-get line and stops.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libfontconfig-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libglx-mesa0 libx11-dev
  libsndfile1-dev libfftw3-dev libsamplerate0-dev libsoxr-dev libsimdjson-dev
  nlohmann-json3-dev libprotobuf-dev protobuf-compiler
  libcurl4-openssl-dev libexpat1-dev libsqlite3-dev libsodium-dev
  libfmt-dev libcli11-dev libcairo2-dev libaubio-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-droid-fallback fonts-thai-tlwg fonts-league-spartan fonts-noto-core openssl
  strace
  xvfb
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The peer tests run node programs; a node that came from elsewhere (with its own npm) will do.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then missing+=(nodejs npm); fi
[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "lanebeat needs these Debian packages; run as root:" >&2
  echo "  sudo apt-get update && sudo $line" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# shellcheck disable=SC2086
$line
