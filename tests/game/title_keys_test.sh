#!/usr/bin/env bash
# title_keys_test.sh: the real program under an X server, driven by key presses on its title
# screen. Four presses of down and Enter choose "Quit", which ends the program with status 0;
# down, Enter, up, Enter renames the player ("Name" becomes "Oame") and writes the profile.
# Usage: title_keys_test.sh GORBULIN   (run under xvfb-run -a)
set -u
gorbulin=$1
fail() { echo "FAIL: $*"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }

. "$(dirname "$0")/window_harness.sh"

# One press as a person makes it: held for a number of updates (60 a second), then let go for
# as many. (Presses let go at once are tested by quick_taps_window_test.sh.)
press() {
  xdotool keydown "$1"
  sleep 0.3
  xdotool keyup "$1"
  sleep 0.3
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
