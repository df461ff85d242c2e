#!/usr/bin/env bash
# behind_window_test.sh: the real program under an X server at a given dpi, made to run behind
# (the test aid GORBULIN_RENDER_DELAY_MS=50 makes every render take 50 ms, so each pass of the
# loop runs about three catch-up updates, as on a busy machine), driven by bursts of presses
# that xdotool sends within one or two of those passes. Every press counts, in the order made:
#   1. keydown/keyup of Down three times, 12 ms apart, moves the title menu three entries;
#   2. "key --delay 1 Up Up Up" moves it three entries back;
#   3. two clicks 5 ms apart on "Credits" select it and then open it;
#   4. a name typed as a quick burst (Up, Right, Up, Right, Down) comes out as typed.
# Usage: behind_window_test.sh GORBULIN DPI   (under xvfb-run -a, the server started with -dpi
# DPI; for a DPI other than 96 the script loads Xft.dpi into the X resources)
set -u
gorbulin=$1
dpi=$2
fail() { echo "FAIL (dpi $dpi): $*"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }

. "$(dirname "$0")/window_harness.sh"
if [ "$dpi" != 96 ]; then
  echo "Xft.dpi: $dpi" | xrdb -nocpp -merge || fail "xrdb could not load Xft.dpi"
fi
export GORBULIN_RENDER_DELAY_MS=50
width=$((640 * dpi / 96))
height=$((480 * dpi / 96))

# A press as a person makes it, with time to spare for the slow frames.
press() {
  xdotool keydown "$1" && sleep 0.3 && xdotool keyup "$1" && sleep 0.3 || fail "xdotool could not press $1"
}
# Checks that the program is still running a second after the last input.
still_running() {
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "$1: the program ended: $(cat out.txt)"
}

# Title menu: "Start Game", "Name - ", "Options", "Credits", "Quit". The burst must reach
# "Credits": one more Down then selects "Quit", and Return quits.
start burst-down
xdotool keydown Down keyup Down keydown Down keyup Down keydown Down keyup Down || fail "xdotool failed"
sleep 0.5
press Down
press Return
expect_exit_0 "three Downs in a burst, then Down and Return"

# From "Quit" (four presses of Down), the burst must reach "Name - ": Return opens the name
# entry, where a burst types the name. "Name" becomes "Oble": Up steps the N to O, Right moves
# on, Up steps a to b, Right, Down steps m to l. Return saves the name.
start burst-up
for _ in 1 2 3 4; do press Down; done
xdotool key --delay 1 Up Up Up || fail "xdotool failed"
sleep 0.5
press Return
sleep 0.5
xdotool key --delay 20 Up Right Up Right Down || fail "xdotool failed"
sleep 0.5
press Return
for _ in $(seq 1 50); do
  [ -s .kestlestate ] && break
  sleep 0.1
done
[ -s .kestlestate ] || fail "no profile was written: the burst of Up did not reach the name entry"
# Fields 204 on hold the name's characters (code - 32): O b l e.
name=$(cut -d'|' -f204-207 .kestlestate)
[ "$name" = "47|66|76|69" ] || fail "the name was saved as $name, expected 47|66|76|69 (Oble)"
xdotool key F4
expect_exit_0 "F4 after the name entry"

# Two clicks 5 ms apart on "Credits" (written from x 200 at y 520 of the 800 x 600 virtual
# screen): the first selects it, the second opens the credits. Down there only runs them faster
# and Return closes them; on the menu Down would select "Quit" and Return would quit.
start clicks
x=$((230 * width / 800))
y=$((520 * height / 600))
xdotool mousemove --window "$id" "$x" "$y" click --repeat 2 --delay 5 1 || fail "xdotool could not click"
sleep 0.5
press Down
press Return
still_running "two quick clicks on Credits, then Down and Return"
press Down
press Return
expect_exit_0 "Down and Return after the credits"
echo "PASS"
