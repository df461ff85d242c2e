#!/usr/bin/env bash
# pause_options_window_test.sh: the real program under an X server, driven with xdotool key
# presses. Three runs, each in a fresh working directory (the profile lands there):
#   1. in a running game, Escape, Up, Enter quits it from the pause menu; the saved profile
#      then records one game played;
#   2. on the title, Down, Down, Enter opens the options; Down three times reaches "Music", three
#      presses of Left and Escape save a music volume three steps lower (7 -> 4);
#   3. the same from the pause menu of a running game (Escape, Down, Enter opens the options),
#      and leaving them returns to the pause menu, whose resume button then resumes.
# Usage: pause_options_window_test.sh GORBULIN SEND_WM_DELETE   (run under xvfb-run -a)
set -u
gorbulin=$1
send_delete=$2
pid=""
fail() {
  echo "FAIL: $*"
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for _ in $(seq 1 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || fail "the X server on $DISPLAY does not answer"

# A key held long enough for several updates to see it (the game reads keys held, not hits),
# then let go for as long, with room for a slow sanitizer build.
press() {
  xdotool keydown "$1"
  sleep 0.25
  xdotool keyup "$1"
  sleep 0.25
}

# Settings entry e of the saved profile follows the version field: cut's field e + 2.
field() { [ -f "$1/.kestlestate" ] && cut -d'|' -f"$(($2 + 2))" "$1/.kestlestate"; }

# The colour of one pixel near the window's top-left corner, as "r,g,b".
corner() { import -window "$1" -crop 1x1+4+4 -depth 8 txt:- 2>/dev/null | sed -n 's/.*: (\([0-9]*,[0-9]*,[0-9]*\).*/\1/p'; }

# Starts the program in its own directory and waits until its title shows: the corner is first
# black (no frame yet), then the loading screen's beige, then the title's colours.
start_title() {
  dir=$1
  mkdir -p "$dir"
  (cd "$dir" && exec "$gorbulin") >"$dir/out.txt" 2>&1 &
  pid=$!
  id=""
  for _ in $(seq 1 200); do
    id=$(xdotool search --onlyvisible --name '^Gorbulin$' 2>/dev/null | head -n1)
    [ -n "$id" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before showing its window: $(cat "$dir/out.txt")"
    sleep 0.1
  done
  [ -n "$id" ] || fail "no visible window named Gorbulin within 20 s"
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  c=""
  for _ in $(seq 1 600); do
    c=$(corner "$id")
    [ -n "$c" ] && [ "$c" != "0,0,0" ] && [ "$c" != "180,160,120" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended during loading: $(cat "$dir/out.txt")"
    sleep 0.1
  done
  [ -n "$c" ] && [ "$c" != "0,0,0" ] && [ "$c" != "180,160,120" ] || fail "no title within 60 s (corner $c)"
  sleep 1  # the title's intro
}

# Starts the program and a game on Normal: Enter on "Start Game", Enter on the preselected
# difficulty.
start_game() {
  start_title "$1"
  press Return
  sleep 0.5
  press Return
  sleep 3  # the first level is generated and shown
}

stop_game() {
  "$send_delete" "$id" || fail "could not send the close request"
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end within 10 s of the close request"
  wait "$pid"
  status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "status $status after the close request: $(cat "$dir/out.txt")"
}

# 1. Quit a game from the pause menu.
start_game "$work/quit"
[ -f "$work/quit/.kestlestate" ] && fail "a profile was saved before any game ended"
press Escape
press Up
press Return
played=""
for _ in $(seq 1 100); do  # the end sequence leaves the game after 90 updates
  played=$(field "$work/quit" 5)
  [ "$played" = "1" ] && break
  sleep 0.1
done
[ "$played" = "1" ] || fail "games played in the saved profile: '$played', expected 1"
stop_game

# Down three times to "Music", Left three times, and the back control; then the saved music
# volume, polled until the profile is written.
lower_music() {
  for _ in 1 2 3; do press Down; done
  for _ in 1 2 3; do press Left; done
  press Escape
  music=""
  for _ in $(seq 1 50); do
    music=$(field "$dir" 0)
    [ -n "$music" ] && break
    sleep 0.1
  done
  [ "$music" = "4" ] || fail "music volume in the saved profile: '$music', expected 4"
  [ "$(field "$dir" 5)" = "0" ] || fail "a game was counted although none ended"
}

# 2. The options from the title: "Options" is the third entry of the main menu.
start_title "$work/title"
press Down
press Down
press Return
lower_music
stop_game

# 3. The options from the pause menu, and back to it: resuming then leaves the game running, so
#    the close request finds no game ended.
start_game "$work/options"
press Escape
press Down
press Return
lower_music
press Up
press Return
sleep 2  # an ended game would be recorded within 1.5 s
[ "$(field "$dir" 5)" = "0" ] || fail "resuming ended the game"
stop_game
echo "PASS"
