#!/usr/bin/env bash
# quick_taps_window_test.sh: the real program under an X server at a given dpi, driven by key
# presses and clicks that are let go at once (no hold at all, as a fast typist, a script or a
# touchpad's tap-to-click sends them). The window is 640 x 480 times the desktop's content
# scale (dpi / 96); ten taps of Down select "Quit" and a tap of Return quits with status 0; two
# quick clicks on "Quit" (select, then choose) quit with status 0.
# Usage: quick_taps_window_test.sh GORBULIN DPI   (under xvfb-run -a, the server started with
# -dpi DPI; for a DPI other than 96 the script loads Xft.dpi into the X resources, where GLFW
# reads the content scale)
set -u
gorbulin=$1
dpi=$2
fail() { echo "FAIL (dpi $dpi): $*"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }

. "$(dirname "$0")/window_harness.sh"
if [ "$dpi" != 96 ]; then
  echo "Xft.dpi: $dpi" | xrdb -nocpp -merge || fail "xrdb could not load Xft.dpi"
fi
width=$((640 * dpi / 96))
height=$((480 * dpi / 96))

# A key pressed and released in one xdotool call with no delay (xdotool waits 12 ms after each
# key unless told otherwise): both events reach the program between two of its updates. The
# pause after it keeps the next tap in a later update.
tap() {
  xdotool keydown --delay 0 "$1" keyup --delay 0 "$1" || fail "xdotool could not tap $1"
  sleep 0.15
}

# A left click at a point of the 800 x 600 virtual screen, pressed and released at once.
click() {
  local x=$(($1 * width / 800)) y=$(($2 * height / 600))
  xdotool mousemove --window "$id" "$x" "$y" mousedown 1 mouseup 1 || fail "xdotool could not click"
  sleep 0.3
}

# "Start Game", "Name - ", "Options", "Credits", then "Quit", the last: further taps stay there.
start taps
for _ in $(seq 1 10); do tap Down; done
tap Return
expect_exit_0 "ten taps of Down and one of Return"

# "Quit" is written from x 200 at y 560 of the virtual screen; its middle lies near x 228.
start clicks
click 228 560
kill -0 "$pid" 2>/dev/null || fail "the first click (selecting Quit) ended the program"
click 228 560
expect_exit_0 "two quick clicks on Quit"
echo "PASS"
