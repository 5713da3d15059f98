# Sourced by the level window benchmarks. level_window LOG WARMUP SECONDS GAME CORES [VAR=VALUE ...]
# runs the level mid-song in a 540 x 960 window on a virtual X display of its own (under
# `taskset -c CORES` unless CORES is empty), samples SECONDS of CPU after WARMUP seconds and
# sets fps (the mean of the rates the game logged meanwhile), renderer, game_pct and x_pct
# (the game's and the X server's CPU, per cent of one core).
level_window() {
  local log=$1 warm=$2 secs=$3 game=$4 cores=$5
  shift 5
  local tck fd display xpid gpid g0 x0 g1 x1 pin=()
  tck=$(getconf CLK_TCK)
  fd=$(mktemp -u)
  mkfifo "$fd"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd" 2>/dev/null &
  xpid=$!
  read -r display <"$fd"
  rm -f "$fd"
  [ -n "$cores" ] && pin=(taskset -c "$cores")
  env "$@" DISPLAY=":$display" LANEBEAT_FPS=1 SDL_AUDIODRIVER=dummy "${pin[@]}" "$game" screen level-visuals >"$log" 2>&1 &
  gpid=$!
  sleep "$warm"
  g0=$(awk '{print $14 + $15}' "/proc/$gpid/stat"); x0=$(awk '{print $14 + $15}' "/proc/$xpid/stat")
  sleep "$secs"
  g1=$(awk '{print $14 + $15}' "/proc/$gpid/stat"); x1=$(awk '{print $14 + $15}' "/proc/$xpid/stat")
  kill $gpid; wait $gpid 2>/dev/null || true
  kill $xpid; wait $xpid 2>/dev/null || true
  game_pct=$(( (g1 - g0) * 100 / tck / secs ))
  x_pct=$(( (x1 - x0) * 100 / tck / secs ))
  # The game logs its rate every five seconds.
  fps=$(grep -o "[0-9.]* frames a second" "$log" | tail -$(( secs / 5 )) | awk '{s += $1; n++} END {if (n) printf "%.1f", s / n}')
  renderer=$(grep -o "frames a second ([a-z]*" "$log" | tail -1 | sed 's/.*(//')
}
