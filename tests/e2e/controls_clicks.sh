#!/usr/bin/env bash
# The CONTROLS screen as a player uses it: the real program in a real X window (Xvfb, SDL's x11
# driver), driven with the mouse and the keyboard. Main menu -> options -> CONTROLS -> the gear's
# row -> press K -> Escape, done, exit; vtrnative.cfg holds "key.gear = K", the next start reads
# it without a complaint and shows K in the gear's row. Skips (exit 77) only when Xvfb is not
# installed.
#   controls_clicks.sh VTRNATIVE VTRDEMO WORK
set -u
game_src=$1 demo=$2 work=$3

# shellcheck source=x_window.sh
source "$(dirname "$0")/x_window.sh"
cfg="$work/game/vtrnative.cfg"

# The 4:3 area of the window: frame point (fx, fy) is at (ox + fx * w43 / 640, oy + fy * h43 / 480).
area() {
  if [ $((HEIGHT * 4)) -lt $((WIDTH * 3)) ]; then
    w43=$((HEIGHT * 4 / 3)); h43=$HEIGHT
  else
    w43=$WIDTH; h43=$((WIDTH * 3 / 4))
  fi
  ox=$(((WIDTH - w43) / 2)); oy=$(((HEIGHT - h43) / 2))
}

# A key press in the game window.
press() {
  xdotool key --window "$wid" "$1"
  sleep 0.6
}

# The pixels of a frame rectangle (fx fy fw fh) as one hash, the pointer parked outside it.
cell_hash() {
  local x y w h
  area
  xdotool mousemove --window "$wid" $((ox + 320 * w43 / 640)) $((oy + 20 * h43 / 480))
  sleep 0.6
  x=$((ox + $1 * w43 / 640)); y=$((oy + $2 * h43 / 480))
  w=$(($3 * w43 / 640)); h=$(($4 * h43 / 480))
  import -window "$wid" -crop "${w}x${h}+${x}+${y}" rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}

# Button centres of the demo's layout: main menu OPTIONS and EXIT, the options screen's DONE and
# CONTROLS, the CONTROLS screen's PAGE DOWN. After PAGE DOWN the rows from the 25th are shown:
# the gear's row (the 37th: the four axes, then the commands) is the 13th, its keys at x 250.
options=(320 322) exit_button=(320 402) done_button=(188 452) controls=(532 24)
page_down=(376 448) gear_row=(320 244) gear_keys=(250 240 160 9)

open_controls_gear_page() {
  click "${options[@]}"
  click "${controls[@]}"
  click "${page_down[@]}"
}

: >"$work/stderr.txt"
start_game
open_controls_gear_page
before=$(cell_hash "${gear_keys[@]}")
click "${gear_row[@]}"
press k
for _ in $(seq 50); do grep -q '^key.gear = K$' "$cfg" 2>/dev/null && break; sleep 0.2; done
grep -q '^key.gear = K$' "$cfg" || fail "after binding: settings file [$(cat "$cfg" 2>/dev/null)]"
press Down  # the gear's row no longer the chosen one (its marks stay outside the cell)
after=$(cell_hash "${gear_keys[@]}")
[ "$before" != "$after" ] || fail "the gear's row shows no change"
press Escape
click "${done_button[@]}"
click "${exit_button[@]}"
wait_game
echo "first run: $(grep '^key.gear' "$cfg")"

start_game
open_controls_gear_page
shown=$(cell_hash "${gear_keys[@]}")
press Escape
click "${done_button[@]}"
click "${exit_button[@]}"
wait_game
[ "$shown" = "$after" ] || fail "the next start shows another key in the gear's row"
grep -q '^key.gear = K$' "$cfg" || fail "second run: settings file [$(cat "$cfg")]"
if grep -q 'vtrnative.cfg' "$work/stderr.txt"; then
  fail "the settings file was complained about: $(cat "$work/stderr.txt")"
fi
echo "controls clicks: G moved to K, saved, read back and shown at the next start"
