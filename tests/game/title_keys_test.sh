#!/usr/bin/env bash
# title_keys_test.sh: the real program under an X server, driven by key presses on its title
# screen. Four presses of down and Enter choose "Quit", which ends the program with status 0;
# down, Enter, up, Enter renames the player ("Name" becomes "Oame") and writes the profile.
# Usage: title_keys_test.sh GORBULIN   (run under xvfb-run -a)
set -u
gorbulin=$1
fail() { echo "FAIL: $*"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for _ in $(seq 1 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || fail "the X server on $DISPLAY does not answer"

# The colour of one pixel near the window's top-left corner, as "r,g,b".
corner() { import -window "$1" -crop 1x1+4+4 -depth 8 txt:- 2>/dev/null | sed -n 's/.*: (\([0-9]*,[0-9]*,[0-9]*\).*/\1/p'; }

# Starts the program in its own working directory and waits until the title shows: the corner
# is first black (no frame yet), then the loading screen's beige, then the title's colours.
start() {
  mkdir -p "$work/$1"
  cd "$work/$1" || fail "no working directory"
  "$gorbulin" >out.txt 2>&1 &
  pid=$!
  id=""
  for _ in $(seq 1 300); do
    id=$(xdotool search --onlyvisible --name '^Gorbulin$' 2>/dev/null | head -n1)
    [ -n "$id" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before showing its window: $(cat out.txt)"
    sleep 0.1
  done
  [ -n "$id" ] || fail "no visible window named Gorbulin within 30 s"
  xdotool windowfocus --sync "$id" 2>/dev/null
  for _ in $(seq 1 600); do
    c=$(corner "$id")
    [ -n "$c" ] && [ "$c" != "0,0,0" ] && [ "$c" != "180,160,120" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended during loading: $(cat out.txt)"
    sleep 0.1
  done
  fail "the title screen did not show within 60 s (corner $c)"
}

# One press as a person makes it: held for a number of updates (60 a second), then let go for
# as many. (Presses let go at once are tested by quick_taps_window_test.sh.)
press() {
  xdotool keydown "$1"
  sleep 0.3
  xdotool keyup "$1"
  sleep 0.3
}

# Waits up to 10 s for the program to end and checks its status.
expect_exit_0() {
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "$1: the program did not end within 10 s"
  wait "$pid"
  local status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "$1: status $status, expected 0: $(cat out.txt)"
}

# "Start Game", "Name - ", "Options", "Credits", then "Quit".
start quit
for _ in 1 2 3 4; do press Down; done
press Return
expect_exit_0 "Quit"
[ -e .kestlestate ] && fail "Quit wrote a profile"

# A new player is "Name" (field 203 of the profile holds the first character, code - 32).
start rename
press Down
press Return
press Up
press Return
for _ in $(seq 1 50); do
  [ -s .kestlestate ] && break
  sleep 0.1
done
[ -s .kestlestate ] || fail "no profile written after the name was entered"
first=$(cut -d'|' -f204 .kestlestate)
[ "$first" = "$(( $(printf '%d' "'O") - 32 ))" ] || fail "the name's first character is $first, expected 47 ('O')"
[ "$(cut -d'|' -f205-207 .kestlestate)" = "65|77|69" ] || fail "the rest of the name changed: $(cut -d'|' -f204-207 .kestlestate)"
# Back on the main menu with "Name - " selected: three downs reach "Quit".
for _ in 1 2 3; do press Down; done
press Return
expect_exit_0 "Quit after renaming"
echo "PASS"
