#!/usr/bin/env bash
# replay_window_test.sh: a run recorded with --record on a desktop of scale 1 (96 dpi) and one
# recorded at scale 2 (192 dpi, its window resized while recording), each replayed with --replay
# in a window on a desktop of scale 2. The replay's window has as many pixels as the recorded
# device had, follows the recorded resize, and the frame it shows after a named update is the
# recorded run's frame after that update, pixel for pixel (both written by the test aid
# GORBULIN_CAPTURE_FRAME, which reads the window's pixels just before they are shown).
# Usage: replay_window_test.sh GORBULIN   (under xvfb-run -a; the script sets Xft.dpi itself)
set -u
gorbulin=$1
fail() { echo "FAIL: $*"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }

. "$(dirname "$0")/window_harness.sh"

# GLFW reads the desktop's content scale from Xft.dpi when the program starts.
set_dpi() { echo "Xft.dpi: $1" | xrdb -nocpp -merge || fail "xrdb could not load Xft.dpi $1"; }

# The size "W H" of the program's window, or nothing while it has none.
window_size() {
  local id
  id=$(xdotool search --onlyvisible --pid "$1" --name '^Gorbulin$' 2>/dev/null | head -n1)
  [ -n "$id" ] && xwininfo -id "$id" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }'
}

# The size "W H" of a PPM picture, checked against the file's length (a header of three lines,
# then three bytes a pixel).
picture_size() {
  local header size
  header=$(head -n 3 "$1")
  size=$(echo "$header" | tr '\n' ' ' | awk '{ print $2, $3 }')
  [ "$(stat -c %s "$1")" -eq $(( ${#header} + 1 + ${size% *} * ${size#* } * 3 )) ] || fail "$1 is not a whole picture of $size"
  echo "$size"
}

capture_at=900   # 15 s in: the title has settled and the resize below is done by then, also
                 # on a loaded machine

# Waits up to 60 s for the program to end with status 0.
wait_exit_0() {
  for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "$1: the program did not end within 60 s"
  wait "$pid"
  local status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "$1: status $status, expected 0"
}

# Records a run at the given dpi in $work/NAME (the harness starts the program there): the
# title shows, the window is resized when asked (WxH), the frame after update $capture_at is
# captured, then F4 ends the run.
record() {
  local name=$1 dpi=$2 resize=${3:-}
  set_dpi "$dpi"
  GORBULIN_CAPTURE_FRAME="$capture_at:recorded.ppm" start "$name"
  if [ -n "$resize" ]; then
    xdotool windowsize "$id" "${resize%x*}" "${resize#*x}" || fail "xdotool could not resize the window"
  fi
  for _ in $(seq 1 600); do
    [ -s recorded.ppm ] && break
    kill -0 "$pid" 2>/dev/null || fail "the recording at $dpi dpi ended early: $(cat out.txt)"
    sleep 0.1
  done
  [ -s recorded.ppm ] || fail "the recording at $dpi dpi captured no frame within 60 s"
  xdotool key F4
  wait_exit_0 "the recording at $dpi dpi"
  grep -q '^digest ' out.txt || fail "the recording at $dpi dpi printed no digest"
}

# Replays $work/NAME/journal at 192 dpi in a window: its first size, its size at the captured
# frame and the frame itself, and the digest at the end.
replay() {
  local name=$1 first_size=$2 size_at_capture=$3
  set_dpi 192
  cd "$work/$name" || fail "no working directory"
  mkdir -p replay
  (cd replay && GORBULIN_CAPTURE_FRAME="$capture_at:$work/$name/replayed.ppm" exec "$gorbulin" --replay ../journal) \
    >replay.txt 2>&1 &
  pid=$!
  local size=""
  for _ in $(seq 1 100); do
    size=$(window_size "$pid")
    [ -n "$size" ] && break
    sleep 0.1
  done
  [ "$size" = "$first_size" ] || fail "the replay of $name opened a window of ${size:-no} pixels, not $first_size"
  wait_exit_0 "the replay of $name"
  [ "$(tail -1 replay.txt)" = "$(tail -1 out.txt)" ] || fail "the replay of $name ended with another digest: $(tail -2 replay.txt)"
  [ -s replayed.ppm ] || fail "the replay of $name captured no frame"
  [ "$(picture_size replayed.ppm)" = "$size_at_capture" ] ||
    fail "the replay of $name showed $(picture_size replayed.ppm) pixels, the recording $size_at_capture"
  cmp -s recorded.ppm replayed.ppm || fail "the replay of $name showed another picture after update $capture_at than the recording"
}

# The harness starts the program without arguments: a wrapper records with a fixed seed.
game=$gorbulin
gorbulin="$work/record.sh"
printf '#!/bin/sh\nexec "%s" --seed 5 --record journal\n' "$game" >"$gorbulin"
chmod +x "$gorbulin"
record at96 96
[ "$(picture_size "$work/at96/recorded.ppm")" = "640 480" ] || fail "the 96 dpi recording drew $(picture_size "$work/at96/recorded.ppm") pixels"
record at192 192 1000x700
[ "$(picture_size "$work/at192/recorded.ppm")" = "1000 700" ] || fail "the 192 dpi recording drew $(picture_size "$work/at192/recorded.ppm") pixels after its resize"

gorbulin=$game
replay at96 "640 480" "640 480"
replay at192 "1280 960" "1000 700"
echo "PASS"
