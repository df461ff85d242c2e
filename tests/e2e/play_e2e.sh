#!/usr/bin/env bash
# play_e2e.sh: the real game played as a person plays it, on an X server: loading, the title,
# the function keys F1, F11 (and F2 in play), minimising and restoring, the name entry,
# choosing a difficulty by key and by click, pausing and resuming, the level of seed 10410
# rolled along its route to the goal, falling in the next level, the best score in the saved
# profile, quitting from the menu; and, in a second run, quitting with F4.
# Usage (under xvfb-run): play_e2e.sh GORBULIN LEVEL_TOOL TOOLS_DIR SHOTS_DIR
set -u
E2E_GAME=$1
level_tool=$2
E2E_TOOLS=$3
E2E_SHOTS=$4
. "$(dirname "$0")/harness.sh"
rm -rf "$E2E_SHOTS"
trap e2e_stop EXIT

# The level this test plays: seed 10410 as the first level of a game on Easy (no enemies before
# the third level), on the 800 x 600 virtual screen of the 640 x 480 window. The route was
# found from the level printer's map; the printer confirms the level is still that one.
level=$("$level_tool" --seed 8675 --type 1) || e2e_fail "the level printer failed"
for part in '"seed":10410' '"ready":1' '"start":[16,19]' '"key":[9,14]' '"goal":[6,18]'; do
  case "$level" in *"$part"*) ;; *) e2e_fail "seed 10410 no longer gives the recorded level ($part): $level" ;; esac
done
# Moves: direction and cells rolled. Down 3 to (16,22), Left 4, Up 4, Left 4, Down 4, Right 2,
# Up 8 over the key at (9,14) to (10,14), Left 4, Down 4 onto the open goal at (6,18).
route="Down:3 Left:4 Up:4 Left:4 Down:4 Right:2 Up:8 Left:4 Down:4"

e2e_wait_for_x

# Regions of the 640 x 480 window (0.8 window pixels per virtual pixel).
logo=328x164+156+20         # the title's logo
grid=480x250+64+227         # the cells the level uses
corner=44x44+0+0            # the pause button
overlay=150x22+8+446        # the start of the statistics line (left of the menu)

# --- Loading and title ---
e2e_launch --seed 10410
# The window is black until the loading screen's first pictures are in, which takes longer on a
# busy machine: wait (up to about 30 s) for its warm beige margin, then check it shows the logo.
shot=
for _ in $(seq 1 100); do
  shot=$(e2e_shot loading)
  margin=$(convert "$shot" -crop 24x24+0+0 +repage -format '%[fx:mean.r*255] %[fx:mean.g*255] %[fx:mean.b*255]' info:)
  awk -v c="$margin" 'BEGIN { split(c, v, " "); exit !(v[1] > 177 && v[1] < 183 && v[2] > 157 && v[2] < 163 && v[3] > 117 && v[3] < 123) }' && break
  rm -f "$shot"
  shot=
  sleep 0.1
done
[ -n "$shot" ] || e2e_fail "the loading screen never showed (no beige margin in the corner)"
e2e_expect_detail "$shot" "" 0.01 "loading screen"
sleep 3
shot=$(e2e_shot title)
e2e_expect_detail "$shot" "" 0.05 "title screen"
e2e_expect_detail "$shot" "$logo" 0.08 "title logo"
title_overlay=$(e2e_stats "$shot" "$overlay" | cut -d' ' -f2)

# --- F1: the statistics line appears and goes ---
e2e_key F1
sleep 0.5
shot=$(e2e_shot statistics)
with=$(e2e_stats "$shot" "$overlay" | cut -d' ' -f2)
awk -v a="$with" -v b="$title_overlay" 'BEGIN { exit !(a > b + 0.03) }' ||
  e2e_fail "F1 showed no statistics line (deviation $with, before $title_overlay)"
e2e_key F1
sleep 0.5
shot=$(e2e_shot statistics-off)
without=$(e2e_stats "$shot" "$overlay" | cut -d' ' -f2)
awk -v a="$without" -v b="$title_overlay" 'BEGIN { exit !(a < b + 0.03) }' ||
  e2e_fail "the statistics line stayed after the second F1 ($without)"

# --- F11: fullscreen at the desktop size and back ---
e2e_key F11
sleep 1
e2e_find_window
[ "$(e2e_window_size)" = "1280 1024" ] || e2e_fail "F11 gave a window of $(e2e_window_size), not the desktop"
sleep 0.5
e2e_expect_detail "$(e2e_shot fullscreen)" "" 0.05 "fullscreen title"
e2e_key F11
sleep 1
e2e_find_window
[ "$(e2e_window_size)" = "640 480" ] || e2e_fail "the second F11 gave $(e2e_window_size), not 640 x 480"
sleep 0.5
e2e_expect_detail "$(e2e_shot windowed)" "$logo" 0.08 "title logo after F11 twice"

# --- Minimised: the game sleeps; restored, it runs again ---
hz=$(getconf CLK_TCK)
before=$(e2e_cpu_ticks); sleep 5; running=$(( $(e2e_cpu_ticks) - before ))
e2e_minimise
sleep 1
before=$(e2e_cpu_ticks); sleep 10; minimised=$(( $(e2e_cpu_ticks) - before ))
e2e_log "CPU: running $(awk -v t="$running" -v h="$hz" 'BEGIN { printf "%.1f", 100 * t / h / 5 }') % of a core," \
        "minimised $(awk -v t="$minimised" -v h="$hz" 'BEGIN { printf "%.2f", 100 * t / h / 10 }') % over 10 s"
# A sleeping game uses a small part of what a drawing one does (a loose bound: the machine is shared).
[ $((minimised * 2)) -le $((running / 2 + 2)) ] ||
  e2e_fail "the minimised game kept working: $minimised ticks in 10 s against $running in 5 s running"
e2e_restore
sleep 1
e2e_find_window
before=$(e2e_cpu_ticks); sleep 2; after=$(e2e_cpu_ticks)
[ "$after" -gt "$before" ] || e2e_fail "the restored game does not run"
e2e_expect_detail "$(e2e_shot restored)" "$logo" 0.08 "title logo after restoring"

# --- Name entry: "Name" is the second entry of the main menu; Enter there saves the name ---
e2e_key Down
e2e_key Return
sleep 0.5
e2e_expect_detail "$(e2e_shot name-entry)" "" 0.05 "name entry"
e2e_key Return
sleep 0.5
for _ in $(seq 1 50); do [ -s "$E2E_WORK/.kestlestate" ] && break; sleep 0.1; done
[ -s "$E2E_WORK/.kestlestate" ] || e2e_fail "leaving the name entry saved no profile"
e2e_expect_detail "$(e2e_shot after-name)" "$logo" 0.08 "title logo after the name entry"

# --- Start Game, then Easy: Down moves the choice to Hard, a click on Easy selects it, Enter
# plays ---
e2e_key Up
e2e_key Return
sleep 0.5
e2e_expect_detail "$(e2e_shot difficulty)" "$logo" 0.08 "title logo over the difficulty menu"
e2e_key Down
e2e_click 200 365
e2e_shot easy-chosen > /dev/null
e2e_key Return
sleep 1.5
shot=$(e2e_shot play)
e2e_expect_detail "$shot" "$grid" 0.08 "play grid"
play_mean=$(e2e_mean "$shot" "$grid")
play_corner=$(e2e_mean "$shot" "$corner")

# --- Pause and resume ---
e2e_key Escape
sleep 0.5
shot=$(e2e_shot paused)
paused_mean=$(e2e_mean "$shot" "$grid")
awk -v p="$paused_mean" -v m="$play_mean" 'BEGIN { exit !(p < 0.75 * m) }' ||
  e2e_fail "Escape did not pause (grid brightness $paused_mean, in play $play_mean)"
e2e_key Escape
sleep 0.5
shot=$(e2e_shot resumed)
resumed_mean=$(e2e_mean "$shot" "$grid")
awk -v r="$resumed_mean" -v m="$play_mean" 'BEGIN { exit !(r > 0.85 * m) }' ||
  e2e_fail "the second Escape did not resume (grid brightness $resumed_mean, in play $play_mean)"

# --- F2: screenshot mode hides the pause button, a second F2 shows it ---
e2e_key F2
sleep 0.5
hidden=$(e2e_mean "$(e2e_shot screenshot-mode)" "$corner")
awk -v h="$hidden" -v c="$play_corner" 'BEGIN { d = h - c; exit !(d > 0.01 || d < -0.01) }' ||
  e2e_fail "F2 did not hide the pause button (corner $hidden, in play $play_corner)"
e2e_key F2
sleep 0.5

# --- The route to the goal. Each direction is held until the roll before it must have ended
# (input counts only while the blob stands; a held key blocked by the wall does nothing). ---
previous=0
for move in $route; do
  direction=${move%%:*}
  cells=${move#*:}
  hold=$(awk -v n="$previous" 'BEGIN { printf "%.2f", n * 5 / 60 * 2.5 + 0.3 }')
  e2e_key "$direction" "$hold"
  previous=$cells
done
sleep "$(awk -v n="$previous" 'BEGIN { printf "%.2f", n * 5 / 60 * 2.5 + 0.1 }')"
e2e_expect_detail "$(e2e_shot goal)" "$grid" 0.08 "goal reached"

# --- The next level: roll up off its floor (its start is five cells below the edge) ---
sleep 2.5
e2e_expect_detail "$(e2e_shot level-2)" "" 0.05 "second level"
e2e_key Up 1.5
sleep 5
shot=$(e2e_shot back-at-title)
e2e_expect_detail "$shot" "$logo" 0.08 "title logo after the game"

# --- The profile keeps the best score on Easy ---
best=$(e2e_best_scores) || e2e_fail "cannot read the profile"
e2e_log "best scores (Easy Normal Hard): $best"
[ "${best%% *}" -gt 0 ] 2>/dev/null || e2e_fail "no best score on Easy in the profile: $best"

# --- Quit from the main menu (back from the difficulty menu first, if it shows): status 0 ---
e2e_key Escape
for _ in 1 2 3 4 5; do e2e_key Down; done
e2e_shot quit-selected > /dev/null
e2e_key Return
e2e_expect_exit 0 10
[ -s "$E2E_WORK/.kestlestate" ] || e2e_fail "no profile was saved in the working directory"
e2e_stop

# --- F4 quits at once with status 0, on any screen ---
e2e_launch
sleep 3
e2e_expect_detail "$(e2e_shot second-run-title)" "$logo" 0.08 "title logo of the second run"
e2e_key F4
e2e_expect_exit 0 10
e2e_log "screenshots in $E2E_SHOTS"
echo "play_e2e: passed"
