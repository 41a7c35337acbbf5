#!/usr/bin/env bash
# CPU of the whole program while the menus sit idle, with no vertical sync to pace the frames
# (SDL's offscreen driver: software GL, nothing waits for a display). Starts vtrnative on the
# demo folder, lets the main menu settle, then reads the process's user and system time from
# /proc over a window of SECONDS and prints it as a share of one core.
#   bench/menu_idle_cpu.sh VTRNATIVE VTRDEMO [SECONDS] [more vtrnative arguments...]
# Example: bench/menu_idle_cpu.sh build/linux-release/src/app/vtrnative build/linux-release/tools/demodata/vtrdemo 10
set -eu
game_src=$1 demo=$2 seconds=${3:-10}
shift $(($# < 3 ? $# : 3))
work=$(mktemp -d "${TMPDIR:-/tmp}/vtr_idle_XXXXXX")
trap 'kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
pid=""
"$demo" "$work/data" >/dev/null
mkdir -p "$work/game"
cp "$game_src" "$work/game/"
game="$work/game/$(basename "$game_src")"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
(cd "$work/game" && exec "$game" --res "$work/data/RESOURCE.RES" --nointro "$@") &
pid=$!
ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
sleep 3  # start-up and the first frames are not idle time
kill -0 "$pid" 2>/dev/null || { echo "vtrnative ended during start-up"; exit 1; }
start=$(cpu)
t0=$(date +%s.%N)
sleep "$seconds"
end=$(cpu)
t1=$(date +%s.%N)
awk -v a="$start" -v b="$end" -v t0="$t0" -v t1="$t1" -v hz="$ticks" 'BEGIN {
  printf "menus idle: %.1f %% of one core (%.2f s of CPU in %.2f s)\n",
         100 * (b - a) / hz / (t1 - t0), (b - a) / hz, t1 - t0 }'
