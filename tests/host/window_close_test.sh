#!/usr/bin/env bash
# window_close_test.sh: the real program under an X server: it opens a 640 x 480 window named
# "Gorbulin", and a close request from the window system ends it with status 0. Without a
# display it reports "glfwInit failed" and ends with status -1 (255).
# Usage: window_close_test.sh GORBULIN SEND_WM_DELETE   (run under xvfb-run -a)
set -u
gorbulin=$1
send_delete=$2
fail() { echo "FAIL: $*"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# No display at all.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$gorbulin" 2>/dev/null)
status=$?
[ "$status" -eq 255 ] || fail "without a display: status $status, expected 255"
grep -qx "glfwInit failed" <<<"$out" || fail "without a display: no 'glfwInit failed' in: $out"
grep -q "^GLFW Error: err=[0-9]*, msg=." <<<"$out" || fail "without a display: no GLFW error line in: $out"

# With a display: make sure the X server accepts connections first (xvfb-run can hand over
# before its server is ready when several servers start at once).
for _ in $(seq 1 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || fail "the X server on $DISPLAY does not answer"
"$gorbulin" >"$work/out.txt" 2>&1 &
pid=$!
id=""
for _ in $(seq 1 200); do
  # The window is created hidden and shown once centred: wait until it is visible.
  id=$(xdotool search --onlyvisible --name '^Gorbulin$' 2>/dev/null | head -n1)
  [ -n "$id" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before showing its window: $(cat "$work/out.txt")"
  sleep 0.1
done
[ -n "$id" ] || fail "no visible window named Gorbulin within 20 s"

info=$(xwininfo -id "$id" 2>&1)
grep -q "Width: 640$" <<<"$info" || fail "window width: $info"
grep -q "Height: 480$" <<<"$info" || fail "window height: $info"
grep -q "Map State: IsViewable" <<<"$info" || fail "window not shown: $info"

"$send_delete" "$id" || fail "could not send the close request"
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  fail "the program did not end within 10 s of the close request"
fi
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "status $status after the close request, expected 0: $(cat "$work/out.txt")"
echo "PASS"
