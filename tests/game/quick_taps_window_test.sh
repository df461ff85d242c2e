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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for _ in $(seq 1 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || fail "the X server on $DISPLAY does not answer"
if [ "$dpi" != 96 ]; then
  echo "Xft.dpi: $dpi" | xrdb -nocpp -merge || fail "xrdb could not load Xft.dpi"
fi
width=$((640 * dpi / 96))
height=$((480 * dpi / 96))

# The colour of one pixel near the window's top-left corner, as "r,g,b".
corner() { import -window "$1" -crop 1x1+4+4 -depth 8 txt:- 2>/dev/null | sed -n 's/.*: (\([0-9]*,[0-9]*,[0-9]*\).*/\1/p'; }

# Starts the program in its own working directory, checks the window's size and waits until
# the title shows: the corner is first black (no frame yet), then the loading screen's beige.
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
  local info
  info=$(xwininfo -id "$id")
  grep -q "Width: $width$" <<<"$info" && grep -q "Height: $height$" <<<"$info" ||
    fail "the window is not $width x $height: $(grep -E 'Width|Height' <<<"$info" | tr -s ' \n' ' ')"
  xdotool windowfocus --sync "$id" 2>/dev/null
  for _ in $(seq 1 600); do
    c=$(corner "$id")
    [ -n "$c" ] && [ "$c" != "0,0,0" ] && [ "$c" != "180,160,120" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended during loading: $(cat out.txt)"
    sleep 0.1
  done
  fail "the title screen did not show within 60 s (corner $c)"
}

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
