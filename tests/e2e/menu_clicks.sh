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

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "skipped: Xvfb is not installed"
  exit 77
fi
command -v xdotool >/dev/null 2>&1 || { echo "xdotool is not installed (scripts/deps linux)"; exit 1; }
command -v import >/dev/null 2>&1 || { echo "ImageMagick's import is not installed (scripts/deps linux)"; exit 1; }

fail() { echo "FAILED: $*"; exit 1; }

rm -rf "$work" && mkdir -p "$work/game" || fail "cannot make $work"
"$demo" "$work/data" >/dev/null || fail "vtrdemo"
cp "$game_src" "$work/game/" || fail "copy"
game="$work/game/$(basename "$game_src")"
save="$work/game/vtrnative.sav"

# Xvfb chooses a free display number itself and writes it once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display.txt" >/dev/null 2>&1 &
xvfb=$!
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
for _ in $(seq 600); do
  [ -s "$work/display.txt" ] && break
  kill -0 "$xvfb" 2>/dev/null || fail "Xvfb did not start"
  sleep 0.1
done
[ -s "$work/display.txt" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display.txt")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=0

# Starts the game and waits for its window; sets wid and the window's geometry.
start_game() {
  (cd "$work/game" && LC_ALL=C exec timeout 180 "$game" --res "$work/data/RESOURCE.RES" --nointro \
     2>>"$work/stderr.txt") &
  game_pid=$!
  wid=""
  for _ in $(seq 300); do
    wid=$(xdotool search --name "native rebuild" 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window showed"
    sleep 0.2
  done
  [ -n "$wid" ] || fail "no game window"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  # The main menu is up once the middle of the window is no longer black (its panel).
  local pixel=""
  for _ in $(seq 600); do
    pixel=$(import -window "$wid" -crop "1x1+$((WIDTH / 2))+$((HEIGHT / 2))" txt:- 2>/dev/null |
            grep -o '#[0-9A-F]\{6\}' | head -n 1)
    [ -n "$pixel" ] && [ "$pixel" != "#000000" ] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its menus showed"
    sleep 0.2
  done
  [ -n "$pixel" ] && [ "$pixel" != "#000000" ] || fail "the menus did not show"
  sleep 0.5
}

# A click at a point of the 640 x 480 menu frame, mapped through the letterboxed 4:3 area.
click() {
  local fx=$1 fy=$2 w43 h43 x y
  if [ $((HEIGHT * 4)) -lt $((WIDTH * 3)) ]; then
    w43=$((HEIGHT * 4 / 3)); h43=$HEIGHT
  else
    w43=$WIDTH; h43=$((WIDTH * 3 / 4))
  fi
  x=$(((WIDTH - w43) / 2 + fx * w43 / 640))
  y=$(((HEIGHT - h43) / 2 + fy * h43 / 480))
  xdotool mousemove --window "$wid" "$x" "$y"
  sleep 0.4
  xdotool mousedown 1
  sleep 0.2
  xdotool mouseup 1
  sleep 0.6
}

wait_game() {
  local rc
  for _ in $(seq 300); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.2
  done
  wait "$game_pid"
  rc=$?
  game_pid=""
  [ "$rc" -eq 0 ] || fail "the game ended with exit code $rc"
}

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
