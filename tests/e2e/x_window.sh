# Sourced by the end-to-end scripts that drive the real program in a real X window (Xvfb, SDL's
# x11 driver) with xdotool. Expects game_src (the program), demo (vtrdemo) and work (a scratch
# folder) to be set; makes the demo folder and a copy of the program in $work/game, starts Xvfb,
# and gives fail, start_game (its standard error goes to $work/stderr.txt), click and wait_game.
# Exits 77 (skipped) only when Xvfb is not installed.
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
