#!/usr/bin/env bash
# The menus as a player uses them: the real program in a real X window (Xvfb, SDL's x11 driver),
# driven with mouse clicks on the buttons' screen positions. Main menu -> options -> lower the
# music volume -> done (the roster is saved) -> exit with code 0; the save file holds the change
# and the next start reads it. Then a save file the reader cannot take whole (above 16 MiB, a
# pilot at its front): the pilot is read, and leaving the quick-mission list keeps the file aside
# untouched before the pilots are saved anew. Skips (exit 77) only when Xvfb is not installed.
#   menu_clicks.sh VTRNATIVE VTRDEMO WORK
set -u
game_src=$1 demo=$2 work=$3

# shellcheck source=x_window.sh
source "$(dirname "$0")/x_window.sh"
save="$work/game/vtrnative.sav"

opt_line() { grep '^opt ' "$save" 2>/dev/null; }

# Button centres of the demo's layout: main menu OPTIONS and EXIT, the options screen's
# music-volume lowering area and DONE.
options=(320 322) exit_button=(320 402) music_down=(230 396) done_button=(188 452)
quick=(320 162)

start_game
# The title reaches the window manager as UTF-8 (its dash included), whatever the locale the game
# was started in (the games here run in the "C" locale).
title="VTR $(printf '\342\200\223') native rebuild"
props=$(LC_ALL=C.UTF-8 xprop -id "$wid" _NET_WM_NAME 2>&1)
[ "$props" = "_NET_WM_NAME(UTF8_STRING) = \"$title\"" ] || fail "window title: $props"
click "${options[@]}"
click "${music_down[@]}"
click "${done_button[@]}"
# The save is written as the frame after the click runs; allow a slow frame.
for _ in $(seq 50); do [ "$(opt_line)" = "opt 100 70 100 1 1 0 1 0" ] && break; sleep 0.2; done
[ "$(opt_line)" = "opt 100 70 100 1 1 0 1 0" ] || fail "after done: save file [$(cat "$save" 2>/dev/null)]"
click "${exit_button[@]}"
wait_game
echo "first run: $(opt_line)"

# The next start reads the change: lowering again gives 60 (not 70 from the default 80).
start_game
click "${options[@]}"
click "${music_down[@]}"
click "${done_button[@]}"
click "${exit_button[@]}"
wait_game
[ "$(opt_line)" = "opt 100 60 100 1 1 0 1 0" ] || fail "second run: save file [$(cat "$save")]"
echo "second run: $(opt_line)"

{ printf 'pilot 2 0 1 0 0 KEEPER\npcareer 2 4200 0 0 0 0 0 0 0 0 0 0 0 0\n'
  head -c $((17 << 20)) /dev/zero | tr '\0' '#'; } >"$save"
big_size=$(stat -c %s "$save")
: >"$work/stderr.txt"
start_game
click "${quick[@]}"
xdotool key --window "$wid" Escape
for _ in $(seq 50); do grep -q '^pilot 2 0 1 0 0 KEEPER$' "$save" 2>/dev/null && break; sleep 0.2; done
click "${exit_button[@]}"
wait_game
kept=$(ls "$save".damaged-* 2>/dev/null | head -n 1)
[ -n "$kept" ] || fail "no kept save beside [$(ls "$work/game")]; stderr [$(cat "$work/stderr.txt")]"
[ "$(stat -c %s "$kept")" = "$big_size" ] || fail "the kept save is not the file as it was"
grep -q '^pilot 2 0 1 0 0 KEEPER$' "$save" || fail "the pilot was not saved anew [$(head -c 300 "$save")]"
grep -qF "kept unchanged as $kept" "$work/stderr.txt" || fail "no notice [$(cat "$work/stderr.txt")]"
echo "third run: the unread save kept as $(basename "$kept"), its pilot saved anew"
echo "menu clicks: options changed, saved, read back at the next start; an unread save kept"
