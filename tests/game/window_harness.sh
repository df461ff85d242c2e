# window_harness.sh: what the window tests of the real program share, sourced by them after
# they set gorbulin (the program) and fail (prints a message, ends the program, exits 1). It
# makes the working folder $work (removed on exit), waits for the X server, and gives start
# and expect_exit_0. A test that sets width and height has start check the window's size.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for _ in $(seq 1 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || fail "the X server on $DISPLAY does not answer"

# The colour of one pixel near the window's top-left corner, as "r,g,b".
corner() { import -window "$1" -crop 1x1+4+4 -depth 8 txt:- 2>/dev/null | sed -n 's/.*: (\([0-9]*,[0-9]*,[0-9]*\).*/\1/p'; }

# Starts the program in its own working directory ($work/NAME), checks the window's size when
# width and height are set, and waits until the title shows: the corner is first black (no
# frame yet), then the loading screen's beige, then the title's colours. Sets pid and id.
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
  if [ -n "${width:-}" ] && [ -n "${height:-}" ]; then
    local info
    info=$(xwininfo -id "$id")
    grep -q "Width: $width$" <<<"$info" && grep -q "Height: $height$" <<<"$info" ||
      fail "the window is not $width x $height: $(grep -E 'Width|Height' <<<"$info" | tr -s ' \n' ' ')"
  fi
  xdotool windowfocus --sync "$id" 2>/dev/null
  for _ in $(seq 1 600); do
    c=$(corner "$id")
    [ -n "$c" ] && [ "$c" != "0,0,0" ] && [ "$c" != "180,160,120" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended during loading: $(cat out.txt)"
    sleep 0.1
  done
  fail "the title screen did not show within 60 s (corner $c)"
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
