#!/usr/bin/env bash
# pause_options_window_test.sh: the real program under an X server, driven with xdotool key
# presses. Two runs, each in a fresh working directory (the profile lands there):
#   1. in a running game, Escape, Up, Enter quits it from the pause menu; the saved profile
#      then records one game played;
#   2. in a running game, Escape, Down, Enter opens the options from the pause menu; Down three
#      times reaches "Music", three presses of Left and Escape save a music volume three steps
#      lower (7 -> 4).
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

# Starts the program in its own directory, waits for its window, and starts a game from the
# title screen (Enter chooses; a second Enter covers a menu that asks for the difficulty first
# and does nothing in play).
start_game() {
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
  sleep 5  # loading (about one second) and the title's intro, with time to spare
  press Return
  sleep 1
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

# 2. The options from the pause menu: the music volume three steps lower.
start_game "$work/options"
press Escape
press Down
press Return
for _ in 1 2 3; do press Down; done
for _ in 1 2 3; do press Left; done
press Escape
music=""
for _ in $(seq 1 50); do
  music=$(field "$work/options" 0)
  [ -n "$music" ] && break
  sleep 0.1
done
[ "$music" = "4" ] || fail "music volume in the saved profile: '$music', expected 4"
[ "$(field "$work/options" 5)" = "0" ] || fail "a game was counted although none ended"
stop_game
echo "PASS"
