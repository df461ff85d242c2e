# harness.sh: drives the real gorbulin program the way a person does, for the end-to-end tests.
# Source it from a bash script that runs on an X server ($DISPLAY, e.g. under xvfb-run), with:
#   E2E_GAME   the gorbulin executable        E2E_SHOTS  folder for the screenshots (created)
#   E2E_TOOLS  folder holding set_wm_state and profile_dump
# The game runs in a fresh working directory of its own ($E2E_WORK), so its profile starts
# empty and is left where the test can read it. Every screenshot is kept in $E2E_SHOTS,
# numbered in the order taken; checks look at content (not blank, a region with detail),
# never at exact pixels.

E2E_PID=
E2E_WIN=
E2E_WORK=

e2e_log() { echo "e2e: $*"; }

e2e_fail() {
  echo "FAIL: $*" >&2
  if [ -n "$E2E_WORK" ] && [ -s "$E2E_WORK/out.txt" ]; then
    echo "--- the game's output:" >&2
    tail -20 "$E2E_WORK/out.txt" >&2
  fi
  e2e_stop
  exit 1
}

# Waits until the X server answers (xvfb-run may hand over before it is ready).
e2e_wait_for_x() {
  for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  e2e_fail "the X server on $DISPLAY does not answer"
}

# Starts the game with the given arguments in a new working directory and waits for its window.
e2e_launch() {
  mkdir -p "$E2E_SHOTS"
  E2E_WORK=$(mktemp -d)
  (cd "$E2E_WORK" && exec "$E2E_GAME" "$@") > "$E2E_WORK/out.txt" 2>&1 &
  E2E_PID=$!
  e2e_find_window
  e2e_log "game $E2E_PID in $E2E_WORK, window $E2E_WIN"
}

# Finds the game's visible window (again: a switch to or from fullscreen makes a new one) and
# gives it the keyboard focus.
e2e_find_window() {
  E2E_WIN=
  for _ in $(seq 1 200); do
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the game ended before showing its window"
    E2E_WIN=$(xdotool search --onlyvisible --pid "$E2E_PID" --name '^Gorbulin$' 2>/dev/null | tail -1)
    [ -n "$E2E_WIN" ] && break
    sleep 0.1
  done
  [ -n "$E2E_WIN" ] || e2e_fail "no window named Gorbulin appeared"
  xdotool windowfocus --sync "$E2E_WIN" 2>/dev/null || xdotool windowfocus "$E2E_WIN"
}

# Presses a key (an X keysym name: Up, Return, Escape, F1 ...), holds it for the given seconds
# (default 0.25) and lets go for 0.25 s, as a person does. (A press let go within one update
# counts as well; the menus take a new press only once the last one was let go.)
e2e_key() {
  xdotool keydown "$1" && sleep "${2:-0.25}" && xdotool keyup "$1" && sleep 0.25 ||
    e2e_fail "xdotool could not press $1"
}

# A left click at (x, y) in window pixels.
e2e_click() {
  xdotool mousemove --window "$E2E_WIN" "$1" "$2" && sleep 0.1 && xdotool mousedown 1 &&
    sleep 0.15 && xdotool mouseup 1 || e2e_fail "xdotool could not click at $1,$2"
}

# Saves the window's picture as NN-NAME.png in $E2E_SHOTS and prints its path. (Numbered by
# the pictures already there, as it is usually called in a subshell.)
e2e_shot() {
  local file count
  count=$(find "$E2E_SHOTS" -maxdepth 1 -name '*.png' | wc -l)
  file=$(printf '%s/%02d-%s.png' "$E2E_SHOTS" "$((count + 1))" "$1")
  import -window "$E2E_WIN" "$file" 2>/dev/null || e2e_fail "could not take the screenshot $1"
  echo "$file"
}

# Mean and standard deviation of the brightness (0..1) of a picture, or of the region GEOMETRY
# (WxH+X+Y) of it.
e2e_stats() {
  local crop=()
  [ -n "${2:-}" ] && crop=(-crop "$2" +repage)
  convert "$1" "${crop[@]}" -colorspace Gray -format '%[fx:mean] %[fx:standard_deviation]' info:
}

# Fails unless the region (whole picture when GEOMETRY is empty) shows detail: its brightness
# varies by at least MIN_DEVIATION (0..1). Blank or single-colour screens fail.
e2e_expect_detail() {
  local file=$1 geometry=$2 min=$3 what=$4 stats
  stats=$(e2e_stats "$file" "$geometry") || e2e_fail "cannot read $file"
  awk -v s="$stats" -v m="$min" 'BEGIN { split(s, v, " "); exit !(v[2] >= m) }' ||
    e2e_fail "$what: no detail in $(basename "$file") ${geometry:-whole} (mean, deviation: $stats)"
  e2e_log "$what: $(basename "$file") ${geometry:-whole}: mean, deviation $stats"
}

# Prints the mean brightness of a region.
e2e_mean() { e2e_stats "$1" "$2" | cut -d' ' -f1; }

# The window's size in pixels, "W H".
e2e_window_size() {
  xdotool getwindowgeometry "$E2E_WIN" | awk '/Geometry:/ { split($2, s, "x"); print s[1], s[2] }'
}

# CPU time the game has used so far, in clock ticks.
e2e_cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$E2E_PID/stat"; }

# Minimises or restores the window as a window manager does.
e2e_minimise() { "$E2E_TOOLS/set_wm_state" iconic "$E2E_WIN" || e2e_fail "cannot minimise"; }
e2e_restore() { "$E2E_TOOLS/set_wm_state" normal "$E2E_WIN" || e2e_fail "cannot restore"; }

# The best score of each difficulty in the game's saved profile: "EASY NORMAL HARD".
e2e_best_scores() { (cd "$E2E_WORK" && "$E2E_TOOLS/profile_dump") | sed 's/^best //'; }

# Waits up to SECONDS for the game to end and checks its exit status.
e2e_expect_exit() {
  local want=$1 seconds=$2 status
  for _ in $(seq 1 $((seconds * 10))); do
    kill -0 "$E2E_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$E2E_PID" 2>/dev/null && e2e_fail "the game did not end within $seconds s"
  wait "$E2E_PID"
  status=$?
  E2E_PID=
  [ "$status" -eq "$want" ] || e2e_fail "the game ended with status $status, expected $want"
  e2e_log "the game ended with status $status"
}

# Ends the game if it still runs and removes its working directory.
e2e_stop() {
  if [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; then
    kill "$E2E_PID" 2>/dev/null
    wait "$E2E_PID" 2>/dev/null
  fi
  E2E_PID=
  [ -n "$E2E_WORK" ] && rm -rf "$E2E_WORK"
  E2E_WORK=
}
