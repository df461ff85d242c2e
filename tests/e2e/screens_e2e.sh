#!/usr/bin/env bash
# screens_e2e.sh: the options, the credits and the pause menu's buttons, reached with the
# keyboard as a person reaches them, on an X server: the options and the credits from the
# title, the pause menu of a running game, its options button and the way back to it, its
# resume button, and quitting from the main menu with status 0.
# Each screen is waited for by polling screenshots until it shows (the machine may be slow),
# then checked for detail and against the screen it replaced.
# Usage (under xvfb-run): screens_e2e.sh GORBULIN TOOLS_DIR SHOTS_DIR
set -u
E2E_GAME=$1
E2E_TOOLS=$2
E2E_SHOTS=$3
. "$(dirname "$0")/harness.sh"
rm -rf "$E2E_SHOTS"
trap e2e_stop EXIT

# Regions of the 640 x 480 window (0.8 window pixels per virtual pixel).
logo=328x164+156+20  # the title's logo
grid=480x250+64+227  # the middle of the play field

# Root mean square difference (0..1) of two pictures, or of the same region of both.
difference() {
  local crop=()
  [ -n "${3:-}" ] && crop=(-crop "$3" +repage)
  convert "$1" "${crop[@]}" "$2" "${crop[@]}" -colorspace Gray -compose difference -composite \
    -format '%[fx:sqrt(mean*mean+standard_deviation*standard_deviation)]' info: 2>/dev/null
}

# True when the title's logo shows: its orange letters cover part of the logo region (no other
# screen has that orange there; the title's moving backdrop makes plain differences useless).
logo_shows() {
  local orange
  orange=$(convert "$1" -crop "$logo" +repage -fx 'r>0.8&&g>0.3&&g<0.7&&b<0.3' -format '%[fx:mean]' info: 2>/dev/null)
  awk -v o="${orange:-0}" 'BEGIN { exit !(o > 0.02) }'
}

# Takes screenshots named NAME until the command TEST (given the picture's path) succeeds, for
# up to SECONDS; prints the path of the one kept.
shot_until() {
  local name=$1 seconds=$2 file end
  shift 2
  end=$((SECONDS + seconds))
  while :; do
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the game ended while waiting for $name"
    file=$(e2e_shot "$name")
    "$@" "$file" && break
    [ "$SECONDS" -ge "$end" ] && e2e_fail "$name: not shown within $seconds s ($*)"
    rm -f "$file"
    sleep 0.2
  done
  echo "$file"
}
shot_when_title() { shot_until "$1" "$2" logo_shows; }
logo_gone() { ! logo_shows "$1"; }
# The play field shows the level's cells; play and the tiled backdrop of the options are far
# brighter overall than the dark pause menu.
grid_detail() { awk -v s="$(e2e_stats "$1" "$grid")" 'BEGIN { split(s, v, " "); exit !(v[2] >= 0.08) }'; }
bright() { awk -v m="$(e2e_mean "$1" "")" 'BEGIN { exit !(m > 0.1) }'; }
dark() { awk -v m="$(e2e_mean "$1" "")" 'BEGIN { exit !(m < 0.07) }'; }
# The field as bright as in play (set play_mean first).
field_back() { awk -v m="$(e2e_mean "$1" "$grid")" -v p="$play_mean" 'BEGIN { exit !(m > 0.85 * p) }'; }

e2e_wait_for_x
started=$SECONDS

# --- The title: the first frame is black, then the loading screen; wait for the logo ---
e2e_launch --seed 10410  # a known first level, whose cells fill the middle of the field
shot_when_title title 60 > /dev/null
sleep 1.5  # the title's intro settles
title=$(e2e_shot title)
e2e_expect_detail "$title" "" 0.05 "title screen"
e2e_expect_detail "$title" "$logo" 0.08 "title logo"

# --- Options: the third entry of the main menu; Escape leaves them ---
e2e_key Down
e2e_key Down
e2e_key Return
shot=$(shot_until options 10 logo_gone) || exit 1
e2e_expect_detail "$shot" "" 0.05 "options screen"
d=$(difference "$shot" "$title")
awk -v d="$d" 'BEGIN { exit !(d >= 0.08) }' || e2e_fail "the options screen looks like the title (difference $d)"
e2e_key Escape
shot=$(shot_when_title after-options 10) || exit 1
e2e_expect_detail "$shot" "$logo" 0.08 "title logo after the options"

# --- Credits: the fourth entry (the choice stays on "Options"); Escape leaves them ---
e2e_key Down
e2e_key Return
shot=$(shot_until credits 10 logo_gone) || exit 1
e2e_expect_detail "$shot" "" 0.05 "credits screen"
d=$(difference "$shot" "$title")
awk -v d="$d" 'BEGIN { exit !(d >= 0.08) }' || e2e_fail "the credits screen looks like the title (difference $d)"
e2e_key Escape
shot=$(shot_when_title after-credits 10) || exit 1
e2e_expect_detail "$shot" "$logo" 0.08 "title logo after the credits"

# --- A game: back up to "Start Game", Enter, Enter on the preselected difficulty ---
for _ in 1 2 3; do e2e_key Up; done
e2e_key Return
sleep 0.5
e2e_key Return
shot_until play 20 logo_gone > /dev/null
sleep 1.5  # the first level finishes appearing
play=$(shot_until play 10 grid_detail) || exit 1
e2e_expect_detail "$play" "$grid" 0.05 "play field"
play_mean=$(e2e_mean "$play" "$grid")

# --- Pause: Escape darkens the field and shows the menu, its choice on "Resume" ---
e2e_key Escape
shot_until paused 10 dark > /dev/null
sleep 0.5  # the button column slides in
paused=$(e2e_shot paused)
e2e_expect_detail "$paused" "" 0.05 "pause menu"
d=$(difference "$paused" "$play")
awk -v d="$d" 'BEGIN { exit !(d >= 0.05) }' || e2e_fail "the pause menu looks like play (difference $d)"

# --- The pause menu's options button (below "Resume"), then back to the pause menu ---
e2e_key Down
e2e_key Return
shot=$(shot_until pause-options 10 bright) || exit 1
e2e_expect_detail "$shot" "" 0.05 "options from the pause menu"
d=$(difference "$shot" "$paused")
awk -v d="$d" 'BEGIN { exit !(d >= 0.08) }' || e2e_fail "the options look like the pause menu (difference $d)"
e2e_key Escape
shot_until back-to-pause 10 dark > /dev/null
sleep 0.5
shot=$(e2e_shot back-to-pause)
e2e_expect_detail "$shot" "" 0.05 "pause menu after the options"
awk -v m="$(e2e_mean "$shot" "$grid")" -v p="$play_mean" 'BEGIN { exit !(m < 0.75 * p) }' ||
  e2e_fail "leaving the options did not return to the pause menu"

# --- Resume: up to "Resume", Enter; the field is bright again ---
e2e_key Up
e2e_key Return
shot_until resumed 10 field_back > /dev/null

# --- Quit from the main menu: end the game from the pause menu ("End Game", above "Resume"),
# wait for the title, leave the difficulty menu if it shows, then "Quit", the fifth entry ---
e2e_key Escape
shot_until paused-again 10 dark > /dev/null
sleep 0.5
e2e_key Up
e2e_key Return
shot=$(shot_when_title back-at-title 20) || exit 1
e2e_expect_detail "$shot" "$logo" 0.08 "title logo after the game"
sleep 0.5
e2e_key Escape
for _ in 1 2 3 4 5; do e2e_key Down; done
e2e_shot quit-selected > /dev/null
e2e_key Return
e2e_expect_exit 0 10
e2e_stop
e2e_log "run time $((SECONDS - started)) s; screenshots in $E2E_SHOTS"
echo "screens_e2e: passed"
